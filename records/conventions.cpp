#include "records/conventions.h"

#include <algorithm>
#include <array>

#include "console/dates.h"
#include "console/runtime.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/scrndisp.h"
#include "menus/vertment.h"
#include "platform/files.h"
#include "records/recordscan.h"

namespace records {
namespace {

// Day numbers strictly inside the date range are shown; anything else shows as an empty date.
constexpr int kFirstShownDay = console::kFirstDay + 1, kLastShownDay = console::kLastDay - 1;

// The stored digits in parts, each part trimmed, joined by the separators of the display form.
std::string Grouped(std::string_view stored, std::string_view open, std::array<int, 3> parts,
                    std::array<std::string_view, 2> separators) {
    std::string shown(open);
    size_t at = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        shown += TrimmedField(stored.substr(at, static_cast<size_t>(parts[part])));
        at += static_cast<size_t>(parts[part]);
        if (part < separators.size()) shown += separators[part];
    }
    return shown;
}

}  // namespace

void PutCursorOn(forms::FormScreen& screen, int16_t field) { screen.state.current = field; }

void PutField(forms::FormScreen& screen, int16_t field, std::string_view value) {
    std::string& shown = screen.texts.at(static_cast<size_t>(field)).value;
    shown = value;
    shown.resize(std::max(shown.size(), static_cast<size_t>(screen.defs.at(static_cast<size_t>(field)).width())), ' ');
}

void RequestRepaint(forms::FormScreen& screen) { screen.action = forms::kFormStart; }

void CheckFields(forms::FormScreen& screen, int first, int last) {
    for (int field = first; field <= last; ++field) {
        int error = 0;
        forms::StoreField(field, screen.texts, screen.defs, error);
    }
    forms::ShowFields(first, last, screen.texts, screen.defs);
}

void ShowAllFromRecord(forms::FormScreen& screen) {
    forms::LoadFieldsFromRecord(1, forms::LastFieldIndex(screen.defs), screen.texts, screen.defs);
}

bool Confirmed(forms::FormScreen& screen, const std::string& question) {
    return forms::AskAndResume(screen, question) == 1;
}

void Warn(forms::FormScreen& screen, const std::string& message) {
    forms::PlayWarning();
    forms::AskAndResume(screen, message);
}

void RefuseField(forms::FormScreen& screen, int16_t field, const std::string& message) {
    Warn(screen, message);
    PutField(screen, field, "");
    CheckFields(screen, field, field);
    PutCursorOn(screen, field);
}

bool OfferUnsaved(forms::FormScreen& screen, const std::function<bool()>& save) {
    return screen.state.recordDirty == 0 || !Confirmed(screen, "SAVENOW") || save();
}

int32_t ChooseByName(forms::FormScreen& screen, const NameIndex& index, const std::string& none) {
    if (index.count() == 0) {
        forms::AskAndResume(screen, none);
        return 0;
    }
    int16_t current = 1, bottom = 18, action = 0;
    std::string key;
    console::Locate(12, 20);
    menus::LookupList(index.names(), current, bottom, key, action, screen.setup);
    if (key != "\r") return 0;  // left with Esc
    return current >= 1 && current <= index.count() ? current : 0;  // 0: a list of blank names only
}

std::optional<ChosenRecord> ChooseLiveRecord(forms::FormScreen& screen, const NameIndex& index, const std::string& none,
                                             const DirectFile& file, const std::function<bool()>& beforeTaking) {
    const int32_t chosen = ChooseByName(screen, index, none);
    if (chosen == 0) return std::nullopt;
    const int32_t number = index.entry(chosen).recordNumber;
    std::string bytes = file.read(number);
    if (IsDeleted(bytes)) {
        Warn(screen, "DELETED");
        return std::nullopt;
    }
    if (beforeTaking) {
        if (!beforeTaking()) return std::nullopt;
        bytes = file.read(number);
    }
    return ChosenRecord{chosen, number, std::move(bytes)};
}

int IdentifierUses(const NameIndex& index, std::string_view identifier, int32_t except) {
    int uses = 0;
    for (const IndexEntry& entry : index.entries()) {
        if (entry.recordNumber != except && TrimmedField(entry.codeText()) == identifier) ++uses;
    }
    return uses;
}

std::string StoredDateText(std::string_view record, size_t offset) {
    if (offset + 2 > record.size()) return forms::kBlankDateText;
    const int days = forms::GetInt16(reinterpret_cast<const uint8_t*>(record.data() + offset));
    return days >= kFirstShownDay && days <= kLastShownDay ? console::DaysToDate(days) : forms::kBlankDateText;
}

std::string StoredSocialSecurityText(std::string_view digits) {
    return TrimmedField(digits).empty() ? forms::BlankMaskText(forms::FieldType::SocialSecurity)
                                        : Grouped(digits, "", {3, 2, 4}, {"-", "-"});
}

std::string StoredPhoneText(std::string_view digits) {
    return TrimmedField(digits).empty() ? forms::BlankMaskText(forms::FieldType::Phone)
                                        : Grouped(digits, "(", {3, 3, 4}, {") ", "-"});
}

DirectFile::DirectFile(std::string_view fileName, int recordLength) : recordLength_(recordLength) {
    platform::FileTable& files = platform::files();
    number_ = files.freeFile();
    files.open(number_, fileName, platform::FileMode::Random, recordLength);
}

DirectFile::~DirectFile() { platform::files().close(number_); }

int32_t DirectFile::recordCount() const {
    return static_cast<int32_t>(platform::files().length(number_) / recordLength_);
}

std::string DirectFile::read(int32_t record) const {
    std::string bytes;
    platform::files().getRecord(number_, record, bytes);
    return bytes;
}

void DirectFile::write(int32_t record, std::string_view bytes) {
    auto& files = platform::files();
    if (record >= 1 && record <= recordCount()) {
        RewriteRecords({{number_, record, read(record), std::string(bytes)}});
        return;
    }
    // A new record: what a failed write left past the old end is cut off again.
    const int64_t length = files.length(number_);
    try {
        files.putRecord(number_, record, bytes);
        files.sync(number_);
    } catch (...) {
        try {
            files.truncate(number_, length);
            files.sync(number_);
        } catch (...) {
            // The first failure is the one the user is told about.
        }
        throw;
    }
}

namespace {

void SyncEachFile(const std::vector<RecordRewrite>& rewrites, size_t count) {
    std::vector<int> synced;
    for (size_t i = 0; i < count; ++i) {
        if (std::find(synced.begin(), synced.end(), rewrites[i].file) != synced.end()) continue;
        platform::files().sync(rewrites[i].file);
        synced.push_back(rewrites[i].file);
    }
}

}  // namespace

void RewriteRecords(const std::vector<RecordRewrite>& rewrites) {
    auto& files = platform::files();
    size_t written = 0;
    try {
        for (; written < rewrites.size(); ++written)
            files.putRecord(rewrites[written].file, rewrites[written].record, rewrites[written].changed);
        SyncEachFile(rewrites, written);
    } catch (...) {
        // The record whose write failed may hold part of its new bytes.
        const size_t touched = std::min(written + 1, rewrites.size());
        try {
            for (size_t i = 0; i < touched; ++i) files.putRecord(rewrites[i].file, rewrites[i].record, rewrites[i].old);
            SyncEachFile(rewrites, touched);
        } catch (...) {
            // The first failure is the one the user is told about.
        }
        throw;
    }
}

}  // namespace records
