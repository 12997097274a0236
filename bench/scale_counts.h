#pragma once
// The size of a large practice, the scale office of the benchmarks.
#include "installation/demooffice.h"

namespace bench {

inline installation::DemoCounts ScaleCounts() {
    installation::DemoCounts counts;
    counts.clients = 100000;
    counts.employees = 10000;
    counts.returns = 100000;
    counts.timeSheetLines = 1000000;
    counts.invoices = 10000;
    return counts;
}

}  // namespace bench
