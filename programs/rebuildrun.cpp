#include "programs/rebuildrun.h"

#include <string>

#include "forms/savejournal.h"
#include "rebuild/rebuild.h"
#include "records/indexfiles.h"

namespace programs {

int RunRebuildProgram() {
    forms::FinishJournal();
    const int status = rebuild::RunRebuild();
    // Every file is looked at, also after a stop: an index that matches its records is left alone.
    for (const rebuild::RebuiltFile& file : rebuild::kRebuiltFiles) records::RewriteIndexesOf(std::string(file.base) + ".DB");
    return status;
}

}  // namespace programs
