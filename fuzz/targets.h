#pragma once
// What the fuzz targets of the screen library, the field library and the layout files do with
// one input, as the program uses those readers.
#include <string_view>

#include "console/layouts.h"
#include "forms/formfile.h"
#include "forms/formlib.h"
#include "forms/scrndisp.h"
#include "platform/headless.h"

namespace fuzz {

// Directory search, then each form's block drawn as its entry asks (a few of them).
inline void ScreenLibrary(std::string_view data) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    forms::MemorySource source(data);
    forms::ScreenEntry entry;
    forms::FindScreenEntry(source, forms::ScreenKey("INVTERM"), entry);
    int drawn = 0;
    for (const forms::ScreenEntry& form : forms::ReadScreenDirectory(source)) {
        if (++drawn > 4) break;
        forms::DrawScreenImage(source.read(form.blockOffset(), form.screenBytes), form.screenRows % 6, form.effect);
    }
}

// Each form found, counted, and loaded into tables sized by its count, as form loading does.
inline void FieldLibrary(std::string_view data) {
    forms::MemorySource source(data);
    int loaded = 0;
    for (const forms::FieldDirEntry& entry : forms::ReadFieldDirectory(source)) {
        if (++loaded > 8) break;
        forms::FieldBlock block;
        if (forms::FindFieldBlock(source, entry.name, block) != 0) continue;
        const auto count = static_cast<size_t>(forms::ReadFieldCount(source, block));
        forms::FieldDefTable defs(count + 1);
        forms::FieldTextTable texts(count + 1);
        forms::FillFormTables(forms::ReadFormBlock(source, block), 0, defs, texts);
        forms::LastFieldIndex(defs);
    }
}

inline void Layout(std::string_view data) {
    console::ParseLayout(data);
    console::Layout checked;
    console::ReadLayout(data, checked);
}

}  // namespace fuzz
