#include "programs/rebuildrun.h"

#include <string>
#include <vector>

#include "forms/savejournal.h"
#include "rebuild/rebuild.h"
#include "records/indexfiles.h"

namespace programs {

int RunRebuildProgram() {
    forms::FinishJournal();
    std::vector<std::string> summary;
    const int status = rebuild::RunRebuild(&summary);
    // Every file is looked at, also after a stop: an index that matches its records is left alone.
    for (const rebuild::RebuiltFile& file : rebuild::kRebuiltFiles) records::RewriteIndexesOf(std::string(file.base) + ".DB");
    // Said once the indexes stand too, and on the rebuild's own screen: four files' counts do
    // not fit the one line the main screen has for what was done.
    rebuild::ShowSummary(summary);
    return status;
}

}  // namespace programs
