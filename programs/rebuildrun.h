#pragma once
// TALY15-2's run on the data directory (the current directory), on the machine installed.
namespace programs {

// A save that a crash stopped is completed first, as TALY15's start completes it; then the
// rebuild; then the indexes of the files it renumbers are written from their records as their
// screens write them when they open. The rebuild's status: 0 when every file was rebuilt.
int RunRebuildProgram();

}  // namespace programs
