// The --help texts; the manual pages say the same at length.
#include "programs/options.h"

namespace programs {

// Including options.h is what makes these constants visible to the programs: a const at namespace
// scope is local to its source file unless an extern declaration has come first. The description
// must end in a line feed, because AnswerStandardOptions puts a blank line and the --help and
// --version lines straight after it. "/B" does not start with "-", so it passes as one of TALY15's
// Words.
const ProgramText kTaly15Text{
    "TALY15", "[/B]",
    "Verdimo, practice management for an accounting and tax office: clients, employees,\n"
    "returns, time sheets and invoices. Works on the files of the current directory, the data\n"
    "directory (verdimo-init DIR makes one). See TALY15(1).\n"
    "\n"
    "  /B         the monochrome colour scheme\n"};

// TALY15-2 takes --check only as its sole argument. The two statuses named here are those of a
// finished check; CheckData returns 3 when the check itself could not be made.
const ProgramText kRebuildText{
    "TALY15-2", "[--check]",
    "Rebuilds the time-sheet, invoice, return and employee files of the current directory:\n"
    "drops deleted records and converts them to a new layout when one is supplied. TALY15\n"
    "starts it from File Maintance, Rebuild Files. See TALY15-2(1).\n"
    "\n"
    "  --check    only look at every data file, changing nothing: its record count and\n"
    "             whatever is wrong with it; exit status 1 when anything is, else 0\n"};

// The list of reports is typed in by hand, whereas the one shown for an unknown name is built from
// reports::Catalogue(), so a report added or renamed there has to be changed here too. That
// --totals needs --csv is enforced in the program's main.
const ProgramText kReportText{
    "TALY15-1", "REPORT [--csv [--totals] | --text] [--from DATE] [--to DATE]",
    "Verdimo's report program: shows, prints and exports the report named REPORT from the\n"
    "files of the current directory. TALY15 starts it from its report menus. See TALY15-1(1).\n"
    "\n"
    "  --csv              the report as CSV (RFC 4180, UTF-8) on standard output: one\n"
    "                     heading row, a row per record, plain numbers, ISO dates\n"
    "  --totals           with --csv: the total rows too, at the end, \"Total\" first\n"
    "  --text             the report as plain text on standard output\n"
    "  --from DATE        with --csv or --text: the first date of EMPLOY3 and INV2\n"
    "  --to DATE          and the last (MM-DD-YYYY, M/D/YYYY, YYYY-MM-DD; a two-digit\n"
    "                     year within 89 years back and 10 ahead); open ends by default\n"
    "\n"
    "Reports:\n"
    "  CLIENT1  Client List IRS Purposes       EMPLOY3  Employee Production\n"
    "  CLIENT2  Client Address List            INV1     List of Invoices Pending\n"
    "  EMPLOY1  Employee Information List      INV2     List of Invoices Printed from Dates\n"
    "  EMPLOY2  Employee Billing Rates         RET1     Active Return List\n"
    "                                          RET2     Urgent Returns\n"
    "                                          RET3     Returns By Status\n"
    "                                          RET4     Returns That need more Info\n"};

// The program refuses --seed without --demo, as the nested brackets of the usage line say.
const ProgramText kInitText{
    "verdimo-init", "[--demo [--seed N]] DIR",
    "Makes DIR a ready data directory for TALY15: the form library, its layouts, the starter\n"
    "code tables and the settings file TALY15.INI. A file already there is never overwritten.\n"
    "See verdimo-init(1).\n"
    "\n"
    "  --demo     also fill DIR with a demo office: clients, employees, returns, time sheets\n"
    "             and invoices (only into a directory without records of its own)\n"
    "  --seed N   the demo office made from the number N (the same N, the same office)\n"};

// The default TALY15 is set in formc's main and repeated here, so the two change together. Both -o
// and -n are read for each command, but only compile uses the name.
const ProgramText kFormCompilerText{
    "formc", "compile [-o DIR] [-n NAME] SOURCE... | decompile [-o DIR] LIBRARY | image -o FILE SOURCE",
    "The form compiler: compile writes DIR/NAME.QSL, DIR/NAME.QFL and a FORM.AFF for each form\n"
    "with a layout line (NAME defaults to TALY15); decompile reads LIBRARY.QSL and LIBRARY.QFL\n"
    "and writes one source per form into DIR; image writes the screen of one form as a screen\n"
    "image FILE.\n"};

// The --jobs mode is described below but is not in the usage line; escp2pdf enters it only when
// --jobs is the sole argument.
const ProgramText kPdfText{
    "escp2pdf", "[-o PDF] [FILE]",
    "Makes a PDF document of the pages that ESC/P printer output would print: of the printer\n"
    "file FILE (standard input when none is given, or \"-\"), such as TALY15's PRINTER.PRN, on\n"
    "standard output or into the file PDF. The PDF printer targets of TALY15.INI run it for each\n"
    "print job. See escp2pdf(1).\n"
    "\n"
    "  -o PDF     write the document into the file PDF\n"
    "  --jobs     serve the printer: print jobs one after another on standard input, each\n"
    "             answered with its document on standard output (see escp2pdf(1))\n"};

}  // namespace programs
