/*
 * Invents a small accounting practice in memory and writes it to a directory as data files, two
 * index files and the last return number issued. One seeded random stream drives a builder that
 * adds staff, clients, returns, time lines and invoices in turn, later stages picking from the
 * lists that earlier ones left. Field values go by name into record buffers laid out by the forms
 * of the field library. The buffers are complete before the disk is touched; a directory already
 * holding one of the names is refused, and a failed write takes back what was written.
 */
#include "installation/demooffice.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "console/dates.h"
#include "datafiles/clientfile.h"
#include "datafiles/companyfile.h"
#include "datafiles/employeefile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/returnnumberfile.h"
#include "datafiles/timesheetfile.h"
#include "installation/datadir.h"
#include "installation/formrecords.h"
#include "platform/errors.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/indexfiles.h"
#include "records/nameindex.h"
#include "records/returnnumber.h"

namespace installation {

namespace fs = std::filesystem;

namespace {

// splitmix64: the same numbers from the same seed on every machine and library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // Moves the state on by a fixed step and mixes a copy of it, so the mixing never feeds back
    // into the state. The unsigned arithmetic is meant to wrap.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The result runs from 0 to n - 1. n must be positive, since the remainder by zero is
    // undefined; a caller passing the size of a list needs that list to have entries.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Both ends count: between(1, 12) is 1 + below(12), so 1 to 12. low must not be above high.
    int between(int low, int high) { return low + below(high - low + 1); }
    // chance(70) holds for the draws 0 to 69 out of 0 to 99. A number is drawn whatever the
    // percentage.
    bool chance(int percent) { return below(100) < percent; }
    // The result refers into `items`, so with a temporary array it must be copied within the same
    // expression.
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& items) { return items[static_cast<size_t>(below(static_cast<int>(N)))]; }

private:
    uint64_t state_;
};

// Picks go by position: adding, removing or reordering entries in this list or the ones below
// changes the office that a given seed makes.
constexpr std::array<const char*, 48> kLastNames = {
    "Abbott",  "Alvarez", "Bennett", "Brooks",   "Castillo", "Chen",     "Donovan", "Dubois",
    "Ellison", "Fischer", "Garza",   "Griffin",  "Hale",     "Hartman",  "Ibarra",  "Jensen",
    "Kaplan",  "Keller",  "Lambert", "Lindqvist", "Marsh",   "Mendoza",  "Novak",   "Okafor",
    "Olsen",   "Patel",   "Pruitt",  "Quinn",    "Ramirez",  "Reyes",    "Sato",    "Schultz",
    "Sullivan", "Tanaka", "Thornton", "Underwood", "Vargas", "Vance",    "Walsh",   "Whitaker",
    "Xu",      "Yates",   "Young",   "Zamora",   "Becker",   "Foster",   "Moreau",  "Nguyen"};
constexpr std::array<const char*, 32> kFirstNames = {
    "Anna",  "Brian",  "Carmen", "David",  "Elena",  "Frank",  "Grace", "Henry",  "Irene",  "James", "Karen",
    "Luis",  "Maria",  "Nathan", "Olivia", "Peter",  "Rosa",   "Samuel", "Teresa", "Victor", "Wendy", "Adam",
    "Beth",  "Carl",   "Diane",  "Eric",   "Fiona",  "George", "Helen", "Ivan",   "Julia",  "Kevin"};
constexpr std::array<const char*, 10> kBusinesses = {
    "Riverside Hardware Inc",  "Blue Heron Bakery LLC", "Prairie Auto Repair",  "Maple Street Dental",
    "Sunrise Landscaping Co",  "Hilltop Veterinary",    "Corner Books & Cafe",  "Granite Construction",
    "Oak Valley Farms",        "Summit Physical Therapy"};
constexpr std::array<const char*, 12> kStreets = {
    "Main Street", "Oak Avenue", "Elm Street", "Lincoln Road", "Washington Blvd", "Cedar Lane",
    "Lake Drive", "Park Place", "Church Street", "Mill Road", "Grand Avenue", "Prairie Way"};
// A town is picked whole, so that the city, ZIP and county of a record belong together.
struct Town {
    const char* city;
    const char* zip;
    const char* county;
};
constexpr std::array<Town, 5> kTowns = {Town{"Springfield", "62701", "Sangam"}, Town{"Chatham", "62629", "Sangam"},
                                        Town{"Rochester", "62563", "Sangam"}, Town{"Petersburg", "62675", "Menard"},
                                        Town{"Jacksonville", "62650", "Morgan"}};
constexpr std::array<const char*, 12> kOccupations = {
    "Teacher", "Nurse", "Electrician", "Retired", "Software Developer", "Farmer", "Sales Manager",
    "Pharmacist", "Truck Driver", "Attorney", "Accountant", "Small Business Owner"};
constexpr std::array<const char*, 6> kReferrals = {"Web", "Friend", "Bank", "Church", "Client", "Mailer"};
// The starter tables' codes: status codes, return types and terms.
constexpr std::array<char, 7> kStatuses = {'R', 'I', 'P', 'V', 'C', 'E', 'F'};
// Also the length of an employee's rate table. Work codes count from 1 in the records and from 0
// in the arrays, hence the `- 1` wherever one is looked up.
constexpr int kWorkCodes = 8;
constexpr const char* kWorkCodeNames[kWorkCodes] = {"Individual Returns", "Business Returns", "Bookkeeping",
                                                    "Payroll Reports",    "Tax Planning",     "Consultation",
                                                    "IRS Correspondence", "Clerical Work"};
// An invoice stores both the code and its text, so the two must be picked as a pair.
struct Term {
    const char* code;
    const char* text;
};
constexpr std::array<Term, 3> kTerms = {Term{"N", "Net 30 days"}, Term{"F", "Net 15 days"}, Term{"R", "Due upon receipt"}};

// Month first, with leading zeros: Date(2026, 4, 15) gives 04-15-2026. Nothing here checks that
// the month has such a day; the random dates stay valid by drawing no day above 28.
std::string Date(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
    return text;
}

// The date `days` days after January 1st of `year` (days from 0).
std::string DateAfter(int year, int days) {
    // Going through day numbers takes care of month ends: 31 days after January 1st is February
    // 1st.
    return console::DaysToDate(console::DateToDays(Date(year, 1, 1)) + days);
}

// Two decimals and no thousands separator: 1250 becomes 1250.00. Hours go through it too, a
// quarter hour being 0.25.
std::string Money(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// Kept as text so that leading zeros survive: four digits may come out as 0073.
std::string Digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.below(10));
    return text;
}

std::string Phone(Random& random) { return "(217) 555-" + Digits(random, 4); }
std::string SocialSecurity(Random& random) {
    return std::to_string(random.between(100, 899)) + "-" + Digits(random, 2) + "-" + Digits(random, 4);
}

// Shortens but never pads. The width counts bytes and must not be negative, as it is converted to
// an unsigned size.
std::string Cut(std::string text, int width) {
    if (text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return text;
}

// One form's records as they are added, each by field name.
class FormFile {
public:
    // A form that cannot be used stops the construction, so the other methods need not check for
    // it. MakeDemoOffice turns the exception into its `problem` text.
    FormFile(const std::string& library, const char* form, std::string file) : form_(library, form), file_(std::move(file)) {
        if (!form_.problem().empty()) throw std::runtime_error(form_.problem());
    }
    // Takes the memory for that many records at once; it adds none, and count() stays as it was.
    void reserve(size_t records) { bytes_.reserve(records * static_cast<size_t>(form_.recordLength())); }
    using Values = std::vector<std::pair<std::string, std::string>>;
    // Appends a record; its number (from 1).
    int add(const Values& values, bool deleted = false) {
        // Names are turned into field numbers first and the record is laid out in one go
        // afterwards. Text wider than its field is cut here without a word, so a long name loses
        // its end instead of failing the record.
        std::vector<std::pair<int, std::string>> fields;
        for (const auto& [name, text] : values) {
            // Field numbers are remembered by name, as the same names come back with each record
            // and the form need be asked just once for each.
            auto known = fields_.find(name);
            if (known == fields_.end()) known = fields_.emplace(name, form_.field(name)).first;
            const int field = known->second;
            // Field number 0 means the form does not know the name. Throwing here shows up a
            // misspelled name or a form that has changed, where skipping it would leave a field
            // silently empty.
            if (field == 0) throw std::runtime_error(file_ + ": the form has no field " + name);
            fields.emplace_back(field, Cut(text, form_.width(field)));
        }
        std::string record, problem;
        if (!form_.record(fields, record, problem)) throw std::runtime_error(file_ + ": " + problem);
        // The mark replaces the first byte of the finished record, so it has to come after the
        // layout. A deleted record keeps its place and its number in the file.
        if (deleted) record[0] = datafiles::kDeletedMark;
        bytes_ += record;
        return count();
    }
    // Worked out from the bytes, so there is no separate counter to keep in step. It relies on
    // each appended record being exactly recordLength() bytes long.
    int count() const { return static_cast<int>(bytes_.size() / static_cast<size_t>(form_.recordLength())); }
    std::string record(int number) const {
        const size_t length = static_cast<size_t>(form_.recordLength());
        return bytes_.substr(static_cast<size_t>(number - 1) * length, length);
    }
    const std::string& file() const { return file_; }
    const std::string& bytes() const { return bytes_; }

private:
    FormRecords form_;
    std::string file_;
    std::string bytes_;
    // Field numbers already looked up, by field name.
    std::map<std::string, int> fields_;
};

// Names and codes that stay apart however large the office: a name drawn again gets a middle
// initial (and a number once those run out), a code the next free one of its prefix.
class Register {
public:
    std::string name(const std::string& drawn) {
        // Holds how often this name was given before, and counts the present call. The first call
        // gets the name unchanged.
        const int seen = names_[drawn]++;
        if (seen == 0) return drawn;
        // The second "Hale, Rosa" becomes "Hale, Rosa A." and the 27th "Hale, Rosa Z.". For the
        // 28th `seen` is 27, so the letter starts over and 27 - 1 over 26 adds a 1: "Hale, Rosa
        // A.1".
        std::string name = drawn + " " + static_cast<char>('A' + (seen - 1) % 26) + ".";
        if (seen > 26) name += std::to_string((seen - 1) / 26);
        return name;
    }
    // Knows names as they were drawn, not the ones with an initial that name() makes out of them.
    bool taken(const std::string& name) const { return names_.count(name) != 0; }

    // Four characters from the capitals of `base`: its first three and a digit, then shorter
    // prefixes with more characters counted on.
    std::string code(const std::string& base) {
        static constexpr std::string_view kDigits = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // For "HAL" the codes run HAL1 to HAL9, HAL0, then HALA to HALZ: 35 in all. After that two
        // characters are kept and two counted, from HA11 on. A base of fewer than three letters
        // starts at its own length, and an empty one counts all four characters.
        for (size_t keep = std::min<size_t>(3, base.size());; --keep) {
            const std::string prefix = base.substr(0, keep);
            const size_t places = 4 - keep;
            // The number of codes the prefix allows: 35 for one free place, 35 * 35 = 1225 for
            // two.
            size_t room = 1;
            for (size_t i = 0; i < places; ++i) room *= kDigits.size();
            // `next` refers into the map, so the search for a prefix goes on where the last call
            // stopped instead of trying used codes again.
            for (size_t& next = next_[prefix]; next < room;) {
                size_t n = next++;
                std::string code = prefix;
                // The lowest digit comes first and each later one is inserted before it, right
                // after the prefix. n = 35 with two places gives "1", then "2" in front: the code
                // ends in 21.
                for (size_t i = 0; i < places; ++i, n /= kDigits.size()) code.insert(keep, 1, kDigits[n % kDigits.size()]);
                // A short prefix can count its way to a code that a longer one gave out: HA with
                // L1 is HAL1. The set refuses it and the loop tries the next.
                if (codes_.insert(code).second) return code;
            }
            // Must come before the loop's --keep, which would wrap an unsigned zero round to a
            // huge length.
            if (keep == 0) throw std::runtime_error("no four-character codes are left");
        }
    }

private:
    // Times each drawn name was given; the next count to try for each prefix; the codes given out
    // so far.
    std::map<std::string, int> names_;
    std::map<std::string, size_t> next_;
    std::set<std::string> codes_;
};

// Drops spaces, commas and other signs, so "Hale, Rosa" becomes HALEROSA. The casts to unsigned
// char are needed because isalpha and toupper are undefined for negative values.
std::string Capitals(std::string text) {
    std::string out;
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// What later stages need of an employee whose record is already written. rates[0] belongs to work
// code 1.
struct Employee {
    std::string code, name;
    std::array<double, kWorkCodes> rates{};
};

// `preparer` is the staff code that goes into records, `preparerIndex` the same employee's place
// in staff_; the two must be set together.
struct Client {
    std::string code, name, preparer;
    size_t preparerIndex = 0;
    bool business = false;
    bool deleted = false;
};

// Outlives its record on purpose: the time lines add to `billable`, the invoices read it and set
// `invoiced`, and the written time lines look at that.
struct Return {
    std::string number, client, clientName, type, description, preparer;
    size_t preparerIndex = 0;
    char status = 'R';
    double billable = 0;  // sum of its live time-sheet amounts
    bool invoiced = false;
};

// `ret` and `employee` are places in liveReturns_ and staff_, so neither list may be reordered
// while lines are planned. `code` counts from 1 and `day` from January 1st, 2026.
struct PlannedLine {
    size_t ret = 0, employee = 0;
    int code = 1, day = 0;
    double hours = 0, expense = 0;
    bool deleted = false;
};

class Office {
public:
    // The forms are opened here, so a field library that lacks one fails before anything has been
    // made up.
    Office(const std::string& library, uint64_t seed, const DemoCounts& counts)
        : random_(seed),
          counts_(counts),
          company_(library, datafiles::kCompanyForm, datafiles::kCompanyFile),
          clients_(library, datafiles::kClientForm, datafiles::kClientFile),
          employees_(library, datafiles::kEmployeeForm, datafiles::kEmployeeFile),
          returns_(library, datafiles::kReturnForm, datafiles::kReturnFile),
          timeSheets_(library, datafiles::kTimeSheetForm, datafiles::kTimeSheetFile),
          invoices_(library, datafiles::kInvoiceForm, datafiles::kInvoiceFile) {}

    // The order matters. Clients name a preparer from the staff, returns need clients, time lines
    // need returns and rates, invoices need the billable sums, and the written time lines need to
    // know which returns were invoiced. Call it once, since a second call would append another
    // office.
    void make() {
        company_.add({{"NAME", "Linden Tax & Accounting"}, {"STREET", "214 Main Street, Suite 3"}, {"CITY", "Springfield"},
                      {"STATE", "IL"}, {"ZIP", "62701"}, {"PHONE", "(217) 555-0142"}, {"FAX", "(217) 555-0143"}});
        makeEmployees();
        makeClients();
        makeReturns();
        planTimeSheets();
        makeInvoices();
        writeTimeSheets();
    }

    // The pointers go to members, so they are good for as long as the office lives.
    std::vector<const FormFile*> files() const { return {&company_, &clients_, &employees_, &returns_, &timeSheets_, &invoices_}; }
    const FormFile& clients() const { return clients_; }
    const FormFile& employees() const { return employees_; }
    const std::string& lastReturnNumber() const { return lastReturnNumber_; }

private:

    // A name not given yet, drawn again a few times before it takes a middle initial.
    std::string personName() {
        std::string drawn;
        // If all eight draws are taken, the last one goes on to name(), which makes it different
        // with an initial. Staff and clients share people_, so no client is given the exact name
        // of an employee.
        for (int tries = 0; tries < 8; ++tries) {
            drawn = std::string(random_.pick(kLastNames)) + ", " + random_.pick(kFirstNames);
            if (!people_.taken(drawn)) break;
        }
        return people_.name(drawn);
    }

    void makeEmployees() {
        static constexpr std::array<double, 5> kBase = {145, 120, 95, 80, 55};
        employees_.reserve(static_cast<size_t>(counts_.employees));
        for (int e = 0; e < counts_.employees; ++e) {
            Employee employee;
            employee.name = personName();
            // Two letters of the last name and the first initial, as offices give staff codes.
            const std::string last = Capitals(employee.name.substr(0, employee.name.find(',')));
            // "Hale, Rosa" gives HA and R, so the code is HAR1, and a second HAR becomes HAR2.
            employee.code = staffCodes_.code(Cut(last, 2) + Capitals(employee.name.substr(employee.name.find(", ") + 2, 1)));
            const Town& town = random_.pick(kTowns);
            FormFile::Values values = {{"EMPLOYEE", employee.code},
                                       {"HIRED", Date(random_.between(2004, 2022), random_.between(1, 12), random_.between(1, 28))},
                                       {"NAME", employee.name},
                                       {"STREET", std::to_string(random_.between(10, 2999)) + " " + random_.pick(kStreets)},
                                       {"CITY", town.city},
                                       {"STATE", "IL"},
                                       {"ZIP", town.zip},
                                       {"SSN", SocialSecurity(random_)},
                                       {"BORN", Date(random_.between(1960, 1998), random_.between(1, 12), random_.between(1, 28))}};
            // Pay grades repeat after five: the first and the sixth employee both start from 145.
            const double base = kBase[static_cast<size_t>(e) % kBase.size()];
            for (int slot = 1; slot <= kWorkCodes; ++slot) {
                // Returns and planning bill highest, clerical work lowest.
                static constexpr double kFactor[kWorkCodes] = {1.0, 1.2, 0.7, 0.75, 1.3, 1.1, 1.25, 0.4};
                // Rounded to the nearest 5 dollars: 145 * 0.7 is 101.5, which gives 100.
                const double rate = std::round(base * kFactor[slot - 1] / 5) * 5;
                employee.rates[static_cast<size_t>(slot - 1)] = rate;
                const std::string n = std::to_string(slot);
                values.push_back({"RATE" + n, Money(rate)});
                values.push_back({"DESC" + n, kWorkCodeNames[slot - 1]});
                // The leading zero makes two characters as long as there are fewer than ten work
                // codes.
                values.push_back({"CODE" + n, "0" + n});
            }
            employees_.add(values);
            staff_.push_back(employee);
        }
    }

    void makeClients() {
        // Two more than asked for, to make up for the clients deleted below.
        const int total = counts_.clients + 2;
        clients_.reserve(static_cast<size_t>(total));
        // The senior part of the staff prepares returns: three of five.
        const int preparers = std::clamp(static_cast<int>(staff_.size()) * 3 / 5, 1, static_cast<int>(staff_.size()));
        for (int c = 0; c < total; ++c) {
            Client client;
            client.business = random_.chance(20);
            if (client.business) {
                std::string drawn;
                for (int tries = 0; tries < 8; ++tries) {
                    drawn = random_.pick(kBusinesses);
                    if (!businesses_.taken(drawn)) break;
                }
                client.name = businesses_.name(drawn);
            } else {
                client.name = personName();
            }
            // "Blue Heron Bakery LLC" gives BLU1. Clients have a register of their own, so a
            // client and an employee may have the same code.
            client.code = clientCodes_.code(Cut(Capitals(client.name), 3));
            client.preparerIndex = static_cast<size_t>(random_.below(preparers));
            client.preparer = staff_[client.preparerIndex].code;
            // Two clients entered by mistake and deleted, one early and one late in the file.
            client.deleted = c == 7 || c == total - 3;
            const Town& town = random_.pick(kTowns);
            // The fee is a round sum: 600 to 2000 in steps of 50 for a business, 125 to 400 in
            // steps of 25 for a person.
            FormFile::Values values = {{"SINCE", Date(random_.between(1995, 2025), random_.between(1, 12), random_.between(1, 28))},
                                       {"CLIENT", client.code},
                                       {"KIND", client.business ? "B" : "I"},
                                       {"NAME", client.name},
                                       {"STREET", std::to_string(random_.between(10, 2999)) + " " + random_.pick(kStreets)},
                                       {"CITY", town.city},
                                       {"STATE", "IL"},
                                       {"ZIP", town.zip},
                                       {"PHONE", Phone(random_)},
                                       {"CONTACT", DateAfter(2026, random_.between(20, 300))},
                                       {"PREPARER", client.preparer},
                                       {"FEE", Money(client.business ? random_.between(12, 40) * 50 : random_.between(5, 16) * 25)},
                                       {"COUNTY", town.county},
                                       {"REFERRED", random_.pick(kReferrals)}};
            if (client.business) {
                values.push_back({"OCCUP", "Business"});
                values.push_back({"WORKPH", Phone(random_)});
            } else {
                // Decided once, so that the filing status and the spouse fields agree.
                const bool married = random_.chance(55);
                values.push_back({"BORN", Date(random_.between(1945, 2002), random_.between(1, 12), random_.between(1, 28))});
                values.push_back({"SSN", SocialSecurity(random_)});
                values.push_back({"OCCUP", random_.pick(kOccupations)});
                values.push_back({"FILING", married ? "MJ" : (random_.chance(25) ? "HH" : "S")});
                values.push_back({"DEPEND", std::to_string(random_.chance(50) ? random_.between(1, 4) : 0)});
                if (married) {
                    // Keeps the client's last name with its comma and draws a new first name:
                    // "Hale, Rosa A." may have the spouse "Hale, Kevin". The spouse is not entered
                    // in people_.
                    values.push_back({"SPOUSE", client.name.substr(0, client.name.find(", ") + 2) + random_.pick(kFirstNames)});
                    values.push_back({"SBORN", Date(random_.between(1945, 2002), random_.between(1, 12), random_.between(1, 28))});
                    values.push_back({"SSSN", SocialSecurity(random_)});
                }
                if (random_.chance(40)) values.push_back({"WORKPH", Phone(random_)});
            }
            clients_.add(values, client.deleted);
            // Deleted clients are in the file but not in this list, so no return is made for them.
            if (!client.deleted) liveClients_.push_back(client);
        }
    }

    void makeReturns() {
        // Status mix of late in the season: most filed or done, some still in work.
        static constexpr std::array<int, 7> kWeights = {5, 8, 10, 7, 10, 8, 52};
        const int total = counts_.returns + 2;
        returns_.reserve(static_cast<size_t>(total));
        // The number before the first one. Deleted returns use up numbers too, which leaves gaps
        // among the live ones.
        std::string number = "0000";
        for (int r = 0; r < total; ++r) {
            // Every client has a return; the busy ones have two or three.
            const Client& client = r < static_cast<int>(liveClients_.size()) ? liveClients_[static_cast<size_t>(r)] : liveClients_[static_cast<size_t>(random_.below(static_cast<int>(liveClients_.size())))];
            Return ret;
            number = records::NextReturnNumber(number);  // as the returns screen issues them
            ret.number = number;
            ret.client = client.code;
            ret.clientName = client.name;
            // True once each live client has had a turn. With 40 live clients and 62 returns, the
            // last 22 are extra and get the second type of return.
            const bool extra = r >= static_cast<int>(liveClients_.size());
            if (client.business) {
                ret.type = extra ? "1065" : "1120S";
                ret.description = extra ? "Partnership return 2025" : "S corp return 2025";
            } else {
                ret.type = extra ? "1040X" : "1040";
                ret.description = extra ? "Amended return 2024" : "Individual return 2025";
            }
            // The weights add up to 100, so a roll of 0 to 99 always ends inside the table. A roll
            // of 20 loses 5, then 8, and the 7 left is below 10: s is 2, status P. Changed weights
            // must keep the sum.
            int roll = random_.below(100);
            size_t s = 0;
            while (roll >= kWeights[s]) roll -= kWeights[s++];
            ret.status = kStatuses[s];
            ret.preparer = client.preparer;
            ret.preparerIndex = client.preparerIndex;
            const bool deleted = r == 12 || r == total - 1;
            const int received = random_.between(20, 100);
            // An extended return (E) is due on October 15th whoever the client is; otherwise a
            // business is due on March 16th and a person on April 15th. The reviewer is the first
            // employee.
            FormFile::Values values = {{"RETNUM", ret.number},
                                       {"CLIENT", ret.client},
                                       {"CLINAME", ret.clientName},
                                       {"RETTYPE", ret.type},
                                       {"STATUS", std::string(1, ret.status)},
                                       {"DESC", ret.description},
                                       {"TAXYEAR", extra && !client.business ? "2024" : "2025"},
                                       {"RECEIVED", DateAfter(2026, received)},
                                       {"DUE", ret.status == 'E' ? Date(2026, 10, 15) : (client.business ? Date(2026, 3, 16) : Date(2026, 4, 15))},
                                       {"PREPARER", ret.preparer},
                                       {"REVIEWER", staff_.front().code},
                                       {"URGENT", random_.chance(15) ? "Y" : "N"},
                                       {"MOREINFO", ret.status == 'I' ? "Y" : "N"}};
            // Day 104 is April 15th. Returns come in by day 100 at the latest, so the limit never
            // puts the filing before the receipt.
            if (ret.status == 'F') values.push_back({"FILED", DateAfter(2026, std::min(received + random_.between(10, 40), 104))});
            returns_.add(values, deleted);
            if (!deleted) liveReturns_.push_back(ret);
        }
        // The highest number issued, deleted returns included, so that numbering can go on from it
        // without giving one twice.
        lastReturnNumber_ = number;
    }

    // The lines are drawn before the invoices (which bill them) and written after, billed or not.
    void planTimeSheets() {
        const int total = counts_.timeSheetLines + 4;
        lines_.reserve(static_cast<size_t>(total));
        for (int t = 0; t < total; ++t) {
            // Every return gets a line; the others fall on returns at random.
            PlannedLine line;
            // With liveReturns_ empty the random branch would ask for below(0), so there must be
            // at least one live return.
            line.ret = t < static_cast<int>(liveReturns_.size()) ? static_cast<size_t>(t)
                                                                 : static_cast<size_t>(random_.below(static_cast<int>(liveReturns_.size())));
            // A reference, since the billable sum is added to the return in the list and not to a
            // copy.
            Return& ret = liveReturns_[line.ret];
            // Mostly the preparer's own work; the other 30 percent is drawn from the whole staff
            // and may fall on the preparer again.
            line.employee = random_.chance(70) ? ret.preparerIndex : static_cast<size_t>(random_.below(static_cast<int>(staff_.size())));
            const bool business = ret.type != "1040" && ret.type != "1040X";
            line.code = business ? 2 : 1;
            // The temporary array lasts to the end of this statement, and the number is copied out
            // of it by then.
            if (random_.chance(35)) line.code = random_.pick(std::array<int, 6>{3, 4, 5, 6, 7, 8});
            // Quarter hours, from 0.25 to 4.00.
            line.hours = random_.between(1, 16) * 0.25;
            line.expense = random_.chance(10) ? random_.between(1, 8) * 2.5 : 0.0;
            line.day = random_.between(25, 280);
            // Four lines entered by mistake and deleted, spread over the file.
            line.deleted = t > 0 && t % std::max(total / 5, 1) == 0 && t / std::max(total / 5, 1) <= 4;
            // Deleted lines stay out of the sum, so an invoice bills just what the live lines add
            // up to.
            if (!line.deleted) ret.billable += amount(line);
            lines_.push_back(line);
        }
    }

    // Used both for the billable sum and for the written record, which keeps the two equal to the
    // cent. 0.75 hours at 145 with an expense of 2.50 is 108.75 + 2.50 = 111.25.
    double amount(const PlannedLine& line) const {
        const double rate = staff_[line.employee].rates[static_cast<size_t>(line.code - 1)];
        return std::round((line.hours * rate + line.expense) * 100) / 100;
    }

    // Billing marks the time lines of each invoiced return, as saving the invoice does.
    void writeTimeSheets() {
        timeSheets_.reserve(lines_.size());
        for (const PlannedLine& line : lines_) {
            const Return& ret = liveReturns_[line.ret];
            const Employee& employee = staff_[line.employee];
            FormFile::Values values = {{"EMPLOYEE", employee.code},
                                       {"EMPNAME", employee.name},
                                       {"WORKED", DateAfter(2026, line.day)},
                                       {"RETNUM", ret.number},
                                       {"CLIENT", ret.client},
                                       {"CLINAME", ret.clientName},
                                       {"WORKCODE", "0" + std::to_string(line.code)},
                                       {"WORKDESC", kWorkCodeNames[line.code - 1]},
                                       {"STATUS", std::string(1, ret.status)},
                                       {"HOURS", Money(line.hours)},
                                       {"RATE", Money(employee.rates[static_cast<size_t>(line.code - 1)])},
                                       {"AMOUNT", Money(amount(line))}};
            if (line.expense > 0) {
                values.push_back({"EXPENSE", Money(line.expense)});
                values.push_back({"REFER", "Copies"});
            }
            // Deleted lines of an invoiced return get the mark as well.
            if (ret.invoiced) values.push_back({"BILLED", "B"});
            timeSheets_.add(values, line.deleted);
        }
    }

    void makeInvoices() {
        // The finished returns are billed first, then the others that have the most time.
        std::vector<size_t> order(liveReturns_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts places, not the returns themselves, because the planned lines refer to returns by
        // place. Returns that are equal on both counts stay in their order, which keeps the result
        // the same for the same input.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const bool doneA = liveReturns_[a].status == 'F' || liveReturns_[a].status == 'C';
            const bool doneB = liveReturns_[b].status == 'F' || liveReturns_[b].status == 'C';
            return doneA != doneB ? doneA : liveReturns_[a].billable > liveReturns_[b].billable;
        });
        // One more than asked for, as the last is deleted, but never more than there are live
        // returns: a return is invoiced at most once.
        const int total = std::min(counts_.invoices + 1, static_cast<int>(order.size()));
        for (int i = 0; i < total; ++i) {
            Return& ret = liveReturns_[order[static_cast<size_t>(i)]];
            const bool deleted = i == total - 1;
            const Term& term = random_.pick(kTerms);
            const int day = random_.between(60, 330);
            // Each step depends on the one before: a deleted invoice is never printed, an
            // unprinted one never paid. Where && stops early no number is drawn, so the choices
            // also decide how far the random stream moves.
            const bool printed = !deleted && random_.chance(75);
            const bool paid = printed && random_.chance(60);
            const bool inFull = paid && random_.chance(80);
            // Adding many cent amounts as doubles leaves tiny errors; rounding again removes them
            // before the balance is worked out.
            const double amount = std::round(ret.billable * 100) / 100;
            // A part payment is half, rounded to the cent: of 333.75 it is 166.88, and the balance
            // is the remaining 166.87.
            const double paidAmount = !paid ? 0 : inFull ? amount : std::round(amount * 0.5 * 100) / 100;
            FormFile::Values values = {{"INVDATE", DateAfter(2026, day)},
                                       {"RETNUM", ret.number},
                                       {"CLIENT", ret.client},
                                       {"CLINAME", ret.clientName},
                                       {"SERVICE", Cut(ret.description, 23)},
                                       {"TIMETOT", Money(amount)},
                                       {"AMOUNT", Money(amount)},
                                       {"TERMS", term.code},
                                       {"TERMTEXT", term.text},
                                       {"TOTAL", Money(amount)},
                                       {"TAXYEAR", "2025"},
                                       {"RETTYPE", ret.type},
                                       {"PREPARER", ret.preparer},
                                       {"BALANCE", Money(amount - paidAmount)},
                                       {"PAIDFULL", inFull ? "Y" : "N"},
                                       {"MESSAGE", "Thank you for your business."}};
            if (paid) {
                values.push_back({"PAIDON", DateAfter(2026, std::min(day + random_.between(5, 30), 360))});
                values.push_back({"PAID", Money(paidAmount)});
                values.push_back({"CHECKNO", std::to_string(random_.between(1001, 9999))});
            } else if (printed) {
                values.push_back({"REMINDER", DateAfter(2026, std::min(day + 30, 360))});
            }
            if (printed) values.push_back({"PRINTED", "P"});
            invoices_.add(values, deleted);
            // The return of the deleted invoice stays unbilled, and so do its time lines.
            if (!deleted) ret.invoiced = true;
        }
    }


    // One stream serves all stages, so an added or removed draw changes everything made after it.
    Random random_;
    DemoCounts counts_;
    FormFile company_, clients_, employees_, returns_, timeSheets_, invoices_;
    std::vector<Employee> staff_;
    std::vector<Client> liveClients_;
    std::vector<Return> liveReturns_;
    std::vector<PlannedLine> lines_;
    // Separate registers: names and codes are kept apart within a register, not between two of
    // them.
    Register people_, businesses_, clientCodes_, staffCodes_;
    std::string lastReturnNumber_ = "0000";
};

}  // namespace

// Both the check for files already there and the clean-up go by this list, so whatever
// MakeDemoOffice writes has to be named here.
std::vector<std::string> DemoFileNames() {
    return {datafiles::kCompanyFile,     datafiles::kClientFile,   records::kClientIndexFile,
            datafiles::kEmployeeFile,    records::kEmployeeIndexFile, datafiles::kReturnFile,
            datafiles::kTimeSheetFile,   datafiles::kInvoiceFile,  datafiles::kReturnNumberFile};
}

bool MakeDemoOffice(const std::string& fieldLibrary, const fs::path& dir, uint64_t seed, std::string& problem,
                    const DemoCounts& counts) {
    // Declared outside the try block because the office ends with it; the file bytes are copied
    // here first.
    std::vector<std::pair<std::string, std::string>> written;
    std::vector<records::IndexEntry> clientIndex, employeeIndex;
    try {
        Office office(fieldLibrary, seed, counts);
        office.make();
        for (const FormFile* file : office.files())
            written.emplace_back(file->file(), file->bytes());
        written.emplace_back(datafiles::kReturnNumberFile, office.lastReturnNumber());
        // Every record, deleted ones included, as the screens index them when they open.
        clientIndex = records::OpeningEntries(records::kClientIndex, office.clients().bytes());
        employeeIndex = records::OpeningEntries(records::kEmployeeIndex, office.employees().bytes());
    } catch (const std::exception& e) {
        problem = std::string("the demo office cannot be made: ") + e.what();
        return false;
    }
    // Has to come before the first write. Since none of the names existed at this point, the
    // clean-up can later remove them all without taking a file that was there before.
    for (const std::string& name : DemoFileNames()) {
        if (const std::string present = PresentName(dir, name); !present.empty()) {
            problem = dir.string() + " already holds " + present;
            return false;
        }
    }
    // All or nothing: a demo half written would be neither the demo nor an empty office.
    const auto removeWritten = [&] {
        // With an error code, remove does not throw, and a file not yet written is no error.
        std::error_code ignored;
        for (const std::string& name : DemoFileNames()) fs::remove(dir / name, ignored);
    };
    for (const auto& [name, bytes] : written) {
        if (!WriteNewFile(dir, name, bytes, problem)) {
            removeWritten();
            return false;
        }
    }
    // The index files are written where the screens write them, in the data directory.
    const fs::path back = fs::current_path();
    std::error_code error;
    fs::current_path(dir, error);
    // The working directory has not changed in this case, so a relative `dir` still leads the
    // clean-up to the right place.
    if (error) {
        problem = dir.string() + ": " + error.message();
        removeWritten();
        return false;
    }
    // The result is kept instead of returning from the handler, so that the directory is put back
    // on both paths.
    bool ok = true;
    try {
        records::WriteIndexFile(records::kClientIndex.name, clientIndex, records::kClientIndex.format);
        records::WriteIndexFile(records::kEmployeeIndex.name, employeeIndex, records::kEmployeeIndex.format);
    } catch (const platform::RuntimeError& e) {
        problem = "the index files cannot be written (error " + std::to_string(e.code()) + ")";
        ok = false;
    }
    fs::current_path(back, error);
    // Comes after the old directory is restored, because a relative `dir` would otherwise be
    // looked up from inside itself.
    if (!ok) removeWritten();
    return ok;
}

}  // namespace installation
