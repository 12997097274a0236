#include "records/clients.h"


#include "console/dates.h"
#include "console/state.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formscreen.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

using forms::testing::TestForm;
using platform::CharKey;
using platform::ExtendedKey;
namespace scan = platform::scan;

// The CLIENT form with the stored kinds and widths of a client record: fields 1 to 21, then a
// text and the notes that the screen carries without looking at them.
std::vector<TestForm> ClientForms() {
    using shell::testing::Message;
    return {
        shell::testing::Backdrop(),
        {.name = "CLIENT", .top = 2, .left = 2, .bottom = 22, .right = 79, .fill = ' ', .attribute = 0x1F,
         .fields = "MARK Text 3 77 - - -1 - - - - -\n"
                   "SINCE Date 4 17-26 - - - - - - - -\n"
                   "CLIENT UpperText 4 40-43 - - - - - - - -\n"
                   "KIND UpperText 4 61 - - - - - - - -\n"
                   "NAME Text 6 17-42 - - - - - - - -\n"
                   "BORN Date 6 50-59 - - - - - - - -\n"
                   "SSN SocialSecurity 6 66-76 - - - - - - - -\n"
                   "SPOUSE Text 7 17-42 - - - - - - - -\n"
                   "SBORN Date 7 50-59 - - - - - - - -\n"
                   "SSSN SocialSecurity 7 66-76 - - - - - - - -\n"
                   "STREET Text 9 17-44 - - - - - - - -\n"
                   "CITY Text 10 17-29 - - - - - - - -\n"
                   "STATE UpperText 10 39-40 - - - - - - - -\n"
                   "ZIP NumericText 10 48-52 - - - - - - - -\n"
                   "OCCUP Text 12 17-46 - - - - - - - -\n"
                   "FILING UpperText 12 66-67 - - - - - - - -\n"
                   "REFERRED Text 13 17-23 - - - - - - - -\n"
                   "PHONE Phone 13 38-51 - - - - - - - -\n"
                   "WORKPH Phone 13 64-77 - - - - - - - -\n"
                   "CONTACT Date 14 17-26 - - - - - - - -\n"
                   "PREPARER UpperText 14 38-41 - - - - - - - -\n"
                   "MORE Text 15 17-32 - - - - - - - -\n"
                   "NOTES Notes 17 4-77 - - - 19 - - - -\n"},
        Message("SAVENOW", shell::testing::kYesNo, 's'),
        Message("DELETE", shell::testing::kYesNo, 'd'),
        Message("DELETED", shell::testing::kOk, 'x'),
        Message("NOCLOO", shell::testing::kOk, 'n'),
        Message("CLIEX", shell::testing::kOk, 'c'),
        Message("RECLIM", shell::testing::kOk, 'r'),
    };
}

constexpr int kLength = kClientRecordLength;

struct Client {
    std::string id, name;
    int16_t since = forms::kBlankDate;
    std::string ssn = std::string(9, ' '), phone = std::string(10, ' '), more = std::string(16, ' ');
    char mark = ' ';
};

std::string Record(const Client& client) {
    std::string record(kLength, ' ');
    record[0] = client.mark;
    for (const int offset : {1, 34, 71, 189}) forms::PutInt16(reinterpret_cast<uint8_t*>(&record[offset]), forms::kBlankDate);
    forms::PutInt16(reinterpret_cast<uint8_t*>(&record[1]), client.since);
    record.replace(3, client.id.size(), client.id);
    record.replace(8, client.name.size(), client.name);
    record.replace(36, 9, client.ssn);
    record.replace(169, 10, client.phone);
    record.replace(195, 16, client.more);
    record.replace(211, 4, std::string(4, '\0'));  // no notes
    return record;
}

// A 34-byte index entry as the file holds it.
std::string Entry(int32_t record, const std::string& id, const std::string& name) {
    std::string entry(4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(entry.data()), record);
    return entry + (id + "    ").substr(0, 4) + (name + std::string(26, ' ')).substr(0, 26);
}

class ClientScreenTest : public forms::testing::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Build(ClientForms());
        platform::settings() = platform::Settings{.city = "Springfield", .state = "IL", .zip = "62701"};
        setup.mousePresent = -1;
        setup.textAttr = 0x1F;
        setup.highlightAttr = 0x70;
        backend.idleLimit = 50;
    }
    void TearDown() override {
        platform::settings() = platform::Settings{};
        LibraryTest::TearDown();
    }

    void run() {
        forms::FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
        forms::OpenFormAction(screen, "CLIENT", false);
        ClientScreen(screen);
    }
    void key(uint8_t scanCode) { backend.key(ExtendedKey(scanCode)); }
    void chars(std::string_view text) {
        for (const char c : text) backend.key(CharKey(static_cast<uint8_t>(c)));
    }
    void tab() { chars("\t"); }
    void esc() { chars("\x1b"); }
    // A message answered with its first button; the button's flash passes before the next key.
    void answer(char button) {
        chars(std::string(1, button));
        backend.pause(400);
    }
    // A client typed from the date field on: identifier, kind left empty, name; then F3.
    void typeClient(const std::string& id, const std::string& name) {
        tab();
        chars(id);
        tab();
        tab();
        chars(name);
        key(scan::kF3);
    }
    std::string row(int r) const { return platform::HeadlessBackend::RowText(machine, r); }
    // Runs the keys so far, which leave the screen open, and looks at it.
    void runOpen() {
        EXPECT_THROW(run(), platform::ScriptExhausted);
        platform::files().closeAll();
    }
    static std::string Records(const std::vector<Client>& clients) {
        std::string file;
        for (const Client& client : clients) file += Record(client);
        return file;
    }

    menus::ScreenSetup setup;
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState state;
    int16_t action = 0;
    int32_t recordCount = 0, currentRecord = 0;
};

TEST_F(ClientScreenTest, AnEmptyFileShowsTheDefaultsAndTheFirstClientGetsRecordOneAndAnEntry) {
    key(scan::kF5);
    answer('\r');  // NOCLOO
    typeClient("Z1", "Zeta");
    esc();
    run();
    EXPECT_EQ(Read("CLIENT.NDX"), Entry(1, "Z1", "Zeta"));
    const std::string file = Read("CLIENT.DB");
    ASSERT_EQ(file.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(file.substr(3, 4), "Z1  ");
    EXPECT_EQ(file.substr(110, 20), "Springfield  IL62701");
    // After the save the next client's form has the defaults again.
    EXPECT_NE(row(10).find("Springfield"), std::string::npos) << row(10);
}

TEST_F(ClientScreenTest, AnUnsavedClientIsOfferedForAddingOnNewAndOnLeaving) {
    const auto typed = [this](const std::string& id) {
        tab();
        chars(id);
        tab();
    };
    typed("F2");
    key(scan::kF2);
    answer('Y');
    typed("NO");
    key(scan::kF2);
    answer('N');
    typed("ESC");
    esc();
    answer('Y');
    run();
    const std::string file = Read("CLIENT.DB");
    ASSERT_EQ(file.size(), 2u * kLength);
    EXPECT_EQ(file.substr(3, 4), "F2  ");
    EXPECT_EQ(file.substr(kLength + 3, 4), "ESC ");
    EXPECT_EQ(Read("CLIENT.NDX").size(), 2u * 34);
}

TEST_F(ClientScreenTest, ClientsTypedOutOfOrderAreIndexedAndListedByName) {
    Write("CLIENT.NDX", std::string(34 * 6, 'x'));  // an older, longer index keeps its tail
    typeClient("M1", "Miller");
    typeClient("A1", "adams");  // small letters sort after capitals
    typeClient("C1", "Carter");
    typeClient("C2", "Baker");
    key(scan::kF5);
    EXPECT_THROW(run(), platform::ScriptExhausted);  // the list is left open on the screen
    EXPECT_EQ(Read("CLIENT.NDX"), Entry(4, "C2", "Baker") + Entry(3, "C1", "Carter") + Entry(1, "M1", "Miller") +
                                      Entry(2, "A1", "adams") + std::string(34 * 2, 'x'));
    // The list hangs from the cursor at row 12, column 20.
    EXPECT_NE(row(12).find("LOOKUP"), std::string::npos) << row(12);
    const char* const names[] = {"Baker", "Carter", "Miller", "adams"};
    for (int i = 0; i < 4; ++i) EXPECT_NE(row(13 + i).find(std::string("║ ") + names[i]), std::string::npos) << row(13 + i);
}

TEST_F(ClientScreenTest, AChosenClientFillsTheFormWithItsDatesNumbersAndPhones) {
    struct Case {
        Client client;
        int row, column;
        std::string shown;
    };
    const Case cases[] = {
        {{.id = "", .name = "Jones", .since = 1}, 4, 17, "01-01-1980"},
        {{.id = "", .name = "Jones", .since = console::kFirstDay + 1}, 4, 17, "01-02-1900"},
        {{.id = "", .name = "Jones", .since = console::kFirstDay}, 4, 17, "  -  -19  "},  // outside the shown range
        {{.id = "", .name = "Jones", .since = console::kLastDay}, 4, 17, "  -  -19  "},
        {{.id = "", .name = "Jones", .ssn = "123456789"}, 6, 66, "123-45-6789"},
        {{.id = "", .name = "Jones"}, 6, 66, "   -  -    "},
        {{.id = "", .name = "Jones", .phone = "2125551234"}, 13, 38, "(212) 555-1234"},
        {{.id = "", .name = "Jones"}, 13, 38, "(   )    -    "},
    };
    for (const Case& c : cases) {
        Write("CLIENT.DB", Record(c.client));
        key(scan::kF5);
        chars("\r");
        EXPECT_THROW(run(), platform::ScriptExhausted);
        platform::files().closeAll();
        EXPECT_EQ(row(6).substr(16, 5), "Jones");
        EXPECT_EQ(row(c.row).substr(static_cast<size_t>(c.column - 1), c.shown.size()), c.shown) << c.shown;
    }
}

TEST_F(ClientScreenTest, AnIdentifierInUseIsRefusedEvenForADeletedClientAndNothingIsAdded) {
    const std::string file = Records({{.id = "D1", .name = "Gone", .mark = '!'}, {.id = " K2", .name = "Kept"}});
    Write("CLIENT.DB", file);
    tab();
    chars("D1");
    tab();  // leaving the identifier checks it
    answer('\r');
    EXPECT_THROW(run(), platform::ScriptExhausted);
    EXPECT_EQ(backend.bells, 1);  // the warning tune before "CLIEX"
    platform::files().closeAll();
    EXPECT_EQ(texts.at(3).value, "    ");
    EXPECT_EQ(state.current, 3);

    // Typed and saved without leaving the field, and with blanks around it: still refused.
    tab();
    chars("K2 ");
    key(scan::kF3);
    answer('\r');
    chars("Z");  // the cursor is back on the identifier
    key(scan::kF3);
    esc();
    run();
    const std::string saved = Read("CLIENT.DB");
    ASSERT_EQ(saved.size(), file.size() + kLength);
    EXPECT_EQ(saved.substr(file.size() + 3, 4), "Z   ");
}

TEST_F(ClientScreenTest, DeletingMarksTheRecordKeepsItListedAndChoosingItAgainSaysDeleted) {
    Write("CLIENT.DB", Records({{.id = "A1", .name = "Able"}, {.id = "B1", .name = "Brown"}}));
    key(scan::kF5);
    chars("\r");  // Able
    key(scan::kF7);
    answer('Y');
    key(scan::kF5);
    chars("\r");  // Able again
    answer('\r');  // DELETED
    key(scan::kF5);
    EXPECT_THROW(run(), platform::ScriptExhausted);
    const std::string file = Read("CLIENT.DB");
    EXPECT_EQ(file[0], '!');
    EXPECT_EQ(file.substr(1, kLength - 1), Record({.id = "A1", .name = "Able"}).substr(1));
    EXPECT_EQ(file.substr(kLength), Record({.id = "B1", .name = "Brown"}));
    EXPECT_NE(row(13).find("Able"), std::string::npos) << row(13);
    EXPECT_GE(backend.bells, 1);  // the warning tune before "DELETED"
}

TEST_F(ClientScreenTest, ChoosingADeletedClientLeavesTheTypedFormUnsavedAndOffered) {
    Write("CLIENT.DB", Records({{.id = "A1", .name = "Able"}, {.id = "B1", .name = "Brown", .mark = '!'}}));
    tab();
    chars("N1");
    tab();
    tab();
    chars("Newcomer");
    key(scan::kF5);
    key(scan::kDown);
    chars("\r");
    answer('\r');  // DELETED
    esc();
    answer('Y');  // SAVENOW: the typed client is still there to add
    run();
    const std::string file = Read("CLIENT.DB");
    ASSERT_EQ(file.size(), 3u * kLength);
    EXPECT_EQ(file.substr(2 * kLength + 3, 13), "N1   Newcomer");
}

// A clerk who opens F5 and changes their mind leaves the list with Esc: nothing is taken and the
// form stays as typed. Taking a client over unsaved changes offers them for adding first, as F2
// does; a form without changes is replaced without a question.
TEST_F(ClientScreenTest, EscTakesNothingFromTheListAndTakingAClientOffersTheTypedOneFirst) {
    const std::string file = Records({{.id = "A1", .name = "Able"}, {.id = "B1", .name = "Brown"}});
    const auto typeNewcomer = [this] {
        tab();
        chars("N1");
        tab();
        tab();
        chars("Newcomer");
    };
    struct Case {
        const char* trace;
        std::vector<std::string> keys;  // after the newcomer was typed; "" is F5, "v" Down
        std::string added;              // what the visit appends
        std::string shownName;          // on the form at the end (empty after an add)
    };
    const Case cases[] = {
        {"Esc in the list", {"", "v", "\x1b", "\x1b", "Y"}, "N1   Newcomer", ""},
        {"taken, typed one added", {"", "\r", "Y", "", "v", "\r", "\x1b"}, "N1   Newcomer", "Brown"},
        {"taken, typed one dropped", {"", "\r", "N", "\x1b"}, "", "Able"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        Write("CLIENT.DB", file);
        typeNewcomer();
        for (const std::string& k : c.keys) {
            if (k.empty()) key(scan::kF5);
            else if (k == "v") key(scan::kDown);
            else if (k == "Y" || k == "N") answer(k[0]);
            else chars(k);
        }
        run();
        platform::files().closeAll();
        const std::string saved = Read("CLIENT.DB");
        EXPECT_EQ(saved.substr(0, file.size()), file);
        EXPECT_EQ(saved.size() > file.size() ? saved.substr(file.size() + 3, 13) : "", c.added);
        EXPECT_EQ(texts.at(5).value.substr(0, c.shownName.size()), c.shownName);
    }
}

// The client's preparer is an employee's ID: F5 there lists the employees, elsewhere the clients;
// an ID no live employee has is refused.
TEST_F(ClientScreenTest, ThePreparerIsAnEmployeesIdWhichF5ThereLists) {
    std::string employees(374 * 2, ' ');
    employees.replace(1, 8, "LID1  Li").replace(374, 9, "!OLD1  Ol");
    Write("EMPLOY.DB", employees);
    Write("CLIENT.DB", Records({{.id = "A1", .name = "Able"}}));
    const auto toPreparer = [this] {
        for (int i = 0; i < 19; ++i) tab();
    };
    toPreparer();
    chars("OLD1");  // a deleted employee's: refused
    runOpen();
    EXPECT_EQ(texts.at(21).value, "    ");
    EXPECT_EQ(state.current, 21);
    EXPECT_EQ(backend.bells, 1);
    toPreparer();
    key(scan::kF5);
    chars("\r");
    tab();
    key(scan::kF5);  // elsewhere: the clients
    runOpen();
    EXPECT_EQ(texts.at(21).value, "LID1");
    EXPECT_NE(row(13).find("Able"), std::string::npos) << row(13);
}

TEST_F(ClientScreenTest, ReplacingRewritesTheChosenRecordInPlaceWithTheFieldsTheScreenDoesNotShow) {
    Write("CLIENT.DB", Records({{.id = "A1", .name = "Able", .more = "keep these bytes"}, {.id = "B1", .name = "Brown"}}));
    key(scan::kF5);
    chars("\r");
    for (int i = 0; i < 3; ++i) tab();
    chars("Abel");  // over the name
    key(scan::kF4);
    esc();
    run();
    const std::string file = Read("CLIENT.DB");
    ASSERT_EQ(file.size(), 2u * kLength);
    EXPECT_EQ(file.substr(8, 4), "Abel");
    EXPECT_EQ(file.substr(195, 16), "keep these bytes");
    EXPECT_EQ(file.substr(kLength), Record({.id = "B1", .name = "Brown"}));
    // The index follows at the next opening.
}

TEST_F(ClientScreenTest, ReplacingOrDeletingWithNoClientChosenIsABadRecordNumber) {
    Write("CLIENT.DB", Records({{.id = "A1", .name = "Able"}}));
    for (const uint8_t scanCode : {scan::kF4, scan::kF7}) {
        key(scan::kF5);
        chars("\r");
        key(scan::kF2);  // forgets the chosen client
        key(scanCode);
        if (scanCode == scan::kF7) answer('Y');
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.code(), platform::kBadRecordNumber);
        }
        platform::files().closeAll();
        EXPECT_EQ(Read("CLIENT.DB"), Record({.id = "A1", .name = "Able"}));
    }
}

TEST_F(ClientScreenTest, OddFilesOpenListAndTakeANewClient) {
    // NUL-filled records, control bytes in a name, a leading blank in an identifier, a torn
    // record at the end, and an index longer than the file needs.
    std::string file = std::string(2 * kLength, '\0') + Record({.id = " AB", .name = "\x01\x1b[2J\x7f"}) +
                       std::string(100, 'T');
    Write("CLIENT.DB", file);
    Write("CLIENT.NDX", std::string(34 * 9 + 3, 'x'));
    key(scan::kF5);
    key(scan::kEnd);
    chars("\r");
    key(scan::kF2);
    tab();
    chars("AB");
    tab();
    answer('\r');  // CLIEX: " AB" is taken
    chars("N1");
    tab();
    tab();
    chars("Newman");
    key(scan::kF3);
    esc();
    run();
    const std::string saved = Read("CLIENT.DB");
    ASSERT_EQ(saved.size(), 4u * kLength);  // the torn tail is overwritten by record 4
    EXPECT_EQ(saved.substr(3 * kLength + 3, 4), "N1  ");
    const std::string index = Read("CLIENT.NDX");
    ASSERT_EQ(index.size(), 34u * 9 + 3);
    EXPECT_EQ(index.substr(0, 34), Entry(1, std::string(4, '\0'), std::string(26, '\0')));
    EXPECT_EQ(index.substr(68, 34), Entry(3, " AB", "\x01\x1b[2J\x7f"));
    EXPECT_EQ(index.substr(102, 34), Entry(4, "N1", "Newman"));
    EXPECT_EQ(index.substr(136), std::string(34 * 5 + 3, 'x'));
}

TEST_F(ClientScreenTest, MoreThanFiftyClientsAddedInOneVisitAreAllKept) {
    for (int i = 0; i < 51; ++i) typeClient("C" + std::to_string(i), "Client " + std::to_string(100 + i));
    esc();
    run();
    EXPECT_EQ(Read("CLIENT.DB").size(), 51u * kLength);
    const std::string index = Read("CLIENT.NDX");
    ASSERT_EQ(index.size(), 51u * 34);
    EXPECT_EQ(index.substr(34 * 50), Entry(51, "C50", "Client 150"));
}

}  // namespace
}  // namespace records
