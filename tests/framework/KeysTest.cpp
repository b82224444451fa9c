// The generic program form's keys, F1 help, F2 lookups and the run of the
// program's server part in this process.

#include "framework/BaseGene.h"

#include "ProgramFormFixture.h"
#include "tests/suite/libs/PackageTestSupport.h"

#include "controls/F2Button.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// ---- The shell's lookup window and session -------------------------------------------------------

class TFakeLookup : public rtl::DispatchObject {
public:
    // Each request array and each day request is kept for checking. The answers are set by the
    // test beforehand.
    std::vector<rtl::Variant> Requests;     // F2GetData's arrays
    rtl::Variant Rows;                      // its answer
    std::vector<rtl::Variant> DayRequests;  // ShowInputDay's arrays
    std::string Day;                        // its answer

    TFakeLookup() : DispatchObject("FakeLookup") {
        DefineMethod("F2GetData", 1, [this](Args& args) {
            Requests.push_back(args[0]);
            return Rows;
        });
        DefineMethod("ShowInputDay", 1, [this](Args& args) {
            DayRequests.push_back(args[0]);
            return rtl::Variant(Day);
        });
    }
};

// The fake session with the lookup window, help and the server's file list.
class TKeysSession : public TFakeSession {
public:
    // Adds the lookup window, help and file-list calls to the counter, validator and message
    // services of TFakeSession.
    std::shared_ptr<TFakeLookup> Lookup = std::make_shared<TFakeLookup>();
    std::vector<rtl::Variant> HelpCalls;
    std::vector<rtl::Variant> FileListCalls;
    // The text GetFileList answers. It carries a modified time and a server path, as at 1139.
    std::string FileDescription;

    TKeysSession() {
        DefineProperty("Com_F2Window", [this] { return rtl::Variant(rtl::AutoObjectPtr(Lookup)); });
        DefineMethod("CallHelp", 1, [this](Args& args) {
            HelpCalls.push_back(args[0]);
            return rtl::Variant();
        });
        DefineMethod("GetFileList", 1, [this](Args& args) {
            FileListCalls.push_back(args[0]);
            return rtl::Variant(FileDescription);
        });
    }
};

class KeysTest : public ProgramFormTest {
protected:
    std::shared_ptr<TKeysSession> keys = std::make_shared<TKeysSession>();
    ziptest::TPackageSigner signer;  // the installation's publisher

    void SetUp() override {
        // Replaced before ProgramFormTest::SetUp runs, so that setup works with this session.
        session = keys;
        ProgramFormTest::SetUp();
        // Adds ServerPath under the fixture's folder, with self-update off.
        WriteRegistry(false);
    }
    void TearDown() override {
        keys->Lookup->Requests.clear();  // they hold the session, which holds the lookup window
        ProgramFormTest::TearDown();
    }

    // The fixture's folder (holding client/), with a trailing "/".
    std::string Root() const { return ClientFolder().substr(0, ClientFolder().size() - std::string("client/").size()); }
    // The server part's package folder. InProcessRunTest installs and expects libraries here.
    std::string PackageFolder() const { return Root() + "server/S_PKG/"; }

    // The installation key, and the self-update's switch when on.
    void WriteRegistry(bool upgrade) const {
        // With upgrade on, the signer's registry key is added, and the run then checks the
        // server's copy against the installed one.
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ClientPath\"=\"" + ClientFolder() +
                           "\"\n\"ServerPath\"=\"" + Root() + "server/\"\n";
        if (upgrade) text += signer.RegistryKey();
        WriteFile("registry.reg", text);
    }

    // An initialised, shown form with a third option page.
    TTestProgramForm* ShownForm() {
        // The third page gives the page keys a last page at index 2, so wrapping backwards can be
        // seen.
        TTestProgramForm* form = InitializedForm();
        auto* page = new vcl::TTabSheet(form);
        page->SetName("tsOption3");
        page->SetPageControl(form->pgOption);
        form->Show();
        return form;
    }
    template <class T>
    static T* AddControl(TTestProgramForm* form, vcl::TWinControl* parent, const char* name) {
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(parent);
        return control;
    }
    // Page by index. Index 2 is the page added by ShownForm.
    static vcl::TTabSheet* Page(TTestProgramForm* form, int index) { return form->pgOption->Pages(index); }
};

// ---- Keys -----------------------------------------------------------------------------------------

TEST_F(KeysTest, PageKeysTurnTheOptionPagesFromAnywhereOnTheForm) {
    // Forward keys go from page 0 to 1. Backward keys wrap from 0 to the last page, 2. Page Down
    // without Ctrl leaves page 0.
    auto* form = ShownForm();
    const struct {
        const char* label;
        vcl::WORD key;
        vcl::TShiftState shift;
        int page;
    } cases[] = {
        {"Ctrl+Tab", vcl::VK_TAB, {vcl::ssCtrl}, 1},
        {"Ctrl+Shift+Tab", vcl::VK_TAB, {vcl::ssCtrl, vcl::ssShift}, 2},
        {"Ctrl+Page Down", vcl::VK_NEXT, {vcl::ssCtrl}, 1},
        {"Ctrl+Page Up", vcl::VK_PRIOR, {vcl::ssCtrl}, 2},
        {"Page Down alone", vcl::VK_NEXT, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts on page 0 with the focus in the scheme list, away from the page
        // control.
        form->pgOption->SetActivePageIndex(0);
        form->lstCondition->SetFocus();
        vcl::PressKey(*form->lstCondition, c.key, c.shift);
        EXPECT_EQ(form->pgOption->ActivePageIndex(), c.page);
    }
}

TEST_F(KeysTest, EscClosesTheForm) {
    auto* form = ShownForm();
    form->btnCancel->SetCancel(false);  // the form's own key handling, not the cancel button
    // The close runs through the message queue, so ProcessMessages has to run before the form can
    // be found gone.
    vcl::PressKey(*form->lstCondition, vcl::VK_ESCAPE);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

TEST_F(KeysTest, CtrlAltVShowsTheModulesFileProperties) {
    // The six bytes of "module" are the "Size: 6 bytes" expected at 834. The message fields are
    // separated by carriage returns.
    WriteFile("client/TRQB58C.so", "module");
    auto* form = NewForm(ClientFolder() + "TRQB58C.so");
    ASSERT_TRUE(form->Initialize(FullSession()));
    form->Show();
    vcl::PressKey(*form->lstCondition, 'V', {vcl::ssCtrl, vcl::ssAlt});
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    EXPECT_THAT(Shown()[0].Text, StartsWith("File: TRQB58C.so\rFolder: " + ClientFolder() + "\rSize: 6 bytes"));
}

// ---- Help -----------------------------------------------------------------------------------------

TEST_F(KeysTest, F1AsksTheShellForTheProgramsHelp) {
    auto* form = ShownForm();
    vcl::PressKey(*form->lstCondition, vcl::VK_F1);
    // CallHelp gets an array whose first element is the subsystem and whose second is the help id.
    ASSERT_EQ(keys->HelpCalls.size(), 1u);
    EXPECT_EQ(keys->HelpCalls[0][0].AsString(), "TRQ");
    EXPECT_EQ(keys->HelpCalls[0][1].AsString(), "13580000");
}

TEST_F(KeysTest, TheHelpIdFollowsTheProgramsGroupAndType) {
    auto* form = InitializedForm();
    const struct {
        const char* programId;
        const char* subsystem;  // "" when there is no help
        const char* helpId;
    } cases[] = {
        {"TRQB58", "TRQ", "13580000"}, {"QRSAR05", "QRS", "62050000"}, {"XYZMB12", "XYZ", "83120000"},
        {"TRQR01", "TRQ", "12010000"}, {"TRQX58", "", ""},            {"QRSA", "", ""},
        {"QRSAX05", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programId);
        keys->HelpCalls.clear();
        form->ProgramId = c.programId;
        form->ShowHelp();
        // An empty subsystem in the table means that no call may be made.
        if (*c.subsystem == '\0') {
            EXPECT_THAT(keys->HelpCalls, IsEmpty());
            continue;
        }
        ASSERT_EQ(keys->HelpCalls.size(), 1u);
        EXPECT_EQ(keys->HelpCalls[0][0].AsString(), c.subsystem);
        EXPECT_EQ(keys->HelpCalls[0][1].AsString(), c.helpId);
    }
}

// ---- Lookups --------------------------------------------------------------------------------------

TEST_F(KeysTest, TheLookupMessageIsF2OnItsControl) {
    auto* form = ShownForm();
    auto* edit = AddControl<vcl::TEdit>(form, form->tsOption1, "edCode");
    form->lstCondition->SetFocus();
    // The control travels in lParam. The form answers the message by moving the focus to that
    // control.
    form->Perform(WM_F2LOOKUP, 0, vcl::ControlToLParam(edit));
    EXPECT_EQ(form->ActiveControl(), edit);
}

TEST_F(KeysTest, F2OnThePrintDateOpensTheDatePickerAndKeepsTheDateWithoutIt) {
    auto* form = ShownForm();
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    form->edPrintDate->SetText("2003/05/07");
    vcl::PressKey(*form->edPrintDate, vcl::VK_F2);
    // There is no lookup service yet, so F2 changes nothing.
    EXPECT_EQ(form->edPrintDate->Text(), "2003/05/07");  // the generic form has no lookup window

    form->LookupService = rtl::Variant(rtl::AutoObjectPtr(keys->Lookup));
    // The day answered as YYYYMMDD is shown with "/" separators, as 2024/03/05.
    keys->Lookup->Day = "20240305";
    vcl::PressKey(*form->edPrintDate, vcl::VK_F2);
    ASSERT_EQ(keys->Lookup->DayRequests.size(), 1u);
    EXPECT_EQ(keys->Lookup->DayRequests[0][2].AsString(), "COMPANYDB");
    EXPECT_EQ(form->edPrintDate->Text(), "2024/03/05");
}

// Request positions: 0 table, 1 key, 2 the values, 3 the flag, 4 the text argument, 5 company, 6
// database, 7 the form's handle, 8 the number 1, 9 false, 10 the session's product 37, 11 to 13
// empty, 14 the data restriction, 15 right B, 16 right A, 17 an object, 18 the user.
TEST_F(KeysTest, ALookupSendsTheNineteenElementArrayAndAnswersTheChosenRows) {
    auto* form = InitializedForm();
    form->LookupService = rtl::Variant(rtl::AutoObjectPtr(keys->Lookup));
    form->DataRestriction = "limits";
    form->LookupRightA = false;
    form->LookupRightB = true;
    keys->Lookup->Rows = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"1001", "活期存款"})});
    rtl::Variant result;
    form->OpenLookup("NOTMA", "01", result, true, "10", rtl::Variant::ArrayOf({"NTD"}));

    ASSERT_EQ(keys->Lookup->Requests.size(), 1u);
    const rtl::Variant& request = keys->Lookup->Requests[0];
    ASSERT_EQ(request.Length(), 19);
    EXPECT_EQ(request[0].AsString(), "NOTMA");
    EXPECT_EQ(request[1].AsString(), "01");
    EXPECT_EQ(request[2][0].AsString(), "NTD");
    EXPECT_TRUE(request[3].AsBoolean());
    EXPECT_EQ(request[4].AsString(), "10");
    EXPECT_EQ(request[5].AsString(), "C01");
    EXPECT_EQ(request[6].AsString(), "COMPANYDB");
    EXPECT_EQ(request[7].AsInteger(), static_cast<int>(form->Handle()));
    EXPECT_EQ(request[8].AsInteger(), 1);
    EXPECT_FALSE(request[9].AsBoolean());
    EXPECT_EQ(request[10].AsInteger(), 37);
    for (int i : {11, 12, 13}) EXPECT_EQ(request[i].AsString(), "") << i;
    EXPECT_EQ(request[14].AsString(), "limits");
    EXPECT_TRUE(request[15].AsBoolean());   // right B
    EXPECT_FALSE(request[16].AsBoolean());  // right A
    EXPECT_TRUE(request[17].IsObject());
    EXPECT_EQ(request[18].AsString(), "ADMIN");
    // The rows the lookup answers are handed back through result unchanged.
    EXPECT_EQ(result[0][1].AsString(), "活期存款");
}

TEST_F(KeysTest, ALookupWithoutTheLookupServiceAnswersNothingAndOpensNothing) {
    auto* form = InitializedForm();
    // Starts non-empty, to show that the call empties it when no lookup service is set.
    rtl::Variant result = "stale";
    form->OpenLookup("NOTMA", "01", result, false, "", rtl::Variant());
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_THAT(keys->Lookup->Requests, IsEmpty());
}

// ---- Enter ----------------------------------------------------------------------------------------

// Page 1: edFirst (tab 0), meNotes (tab 1), edLast (tab 2); Enter moves on
// in tab order.
class EnterTest : public KeysTest {
protected:
    TTestProgramForm* form = nullptr;
    vcl::TEdit* first = nullptr;
    vcl::TMemo* memo = nullptr;
    vcl::TEdit* last = nullptr;

    void SetUp() override {
        KeysTest::SetUp();
        form = ShownForm();
        first = AddControl<vcl::TEdit>(form, form->tsOption1, "edFirst");
        memo = AddControl<vcl::TMemo>(form, form->tsOption1, "meNotes");
        last = AddControl<vcl::TEdit>(form, form->tsOption1, "edLast");
        // Tab stops give the three controls their place in the tab order, which Enter follows.
        for (vcl::TWinControl* control : {static_cast<vcl::TWinControl*>(first), static_cast<vcl::TWinControl*>(memo),
                                          static_cast<vcl::TWinControl*>(last)})
            control->SetTabStop(true);
    }
    // Enter in the memo with the caret on the line (of three).
    void EnterInMemoOnLine(int line) {
        // Three lines. The caret is put at column 1 of the given line before Enter.
        memo->SetText("a\r\nb\r\nc");
        memo->SetFocus();
        memo->SetCaretPos({1, line});
        vcl::PressKey(*memo, vcl::VK_RETURN);
    }
};

TEST_F(EnterTest, AMemoTakesEnterOnItsFirstTwoLinesAndMovesOnFromTheThird) {
    const struct {
        int line;
        bool pageEnd;
        int lines;                  // after the key
        const char* focused;
        int page;
    } cases[] = {
        {0, false, 4, "meNotes", 0}, {1, false, 4, "meNotes", 0}, {2, false, 3, "edLast", 0},
        {0, true, 4, "meNotes", 0},  {2, true, 3, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << (c.pageEnd ? ", page end" : ""));
        // Cleared in each round, so that only the cases marked pageEnd have the memo as a page
        // end.
        form->PageEndControls.clear();
        if (c.pageEnd) form->PageEndControls.push_back(memo);
        form->pgOption->SetActivePageIndex(0);
        EnterInMemoOnLine(c.line);
        EXPECT_EQ(memo->Lines()->Count(), c.lines);
        EXPECT_EQ(form->pgOption->ActivePageIndex(), c.page);
        if (*c.focused) {
            EXPECT_EQ(form->ActiveControl()->Name(), c.focused);
        }
    }
}

TEST_F(EnterTest, EnterMovesFromAnEditToTheNextControlWithoutTypingIt) {
    first->SetFocus();
    vcl::PressKey(*first, vcl::VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), memo);
    // Both stay empty, so the key was not typed into either control.
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(first->Text(), "");
}

TEST_F(EnterTest, APageEndControlTurnsToTheNextPageButNotPastTheLast) {
    form->PageEndControls.push_back(last);
    last->SetFocus();
    vcl::PressKey(*last, vcl::VK_RETURN);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);

    // The added edit is on the last page. Enter there keeps that page and keeps the focus.
    auto* onLastPage = AddControl<vcl::TEdit>(form, Page(form, 2), "edOnLastPage");
    form->PageEndControls.push_back(onLastPage);
    form->pgOption->SetActivePageIndex(2);
    onLastPage->SetFocus();
    vcl::PressKey(*onLastPage, vcl::VK_RETURN);
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 2);
    EXPECT_EQ(form->ActiveControl(), onLastPage);
}

TEST_F(EnterTest, AButtonOfARadioGroupThatEndsThePageTurnsToTheNextPage) {
    auto* group = AddControl<vcl::TRadioGroup>(form, form->tsOption1, "rgKind");
    group->Items()->Add("A");
    group->Items()->Add("B");
    group->SetItemIndex(0);
    form->PageEndControls.push_back(group);
    // The focus is on one button inside the group. The group being a page end still turns the
    // page.
    group->Buttons(0)->SetFocus();
    vcl::PressKey(*group->Buttons(0), vcl::VK_RETURN);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
}

TEST_F(EnterTest, EnterInAStringGridMovesAlongTheRowAndAddsARowAfterTheLast) {
    auto* grid = AddControl<vcl::TStringGrid>(form, form->tsOption1, "sgItems");
    grid->SetColCount(3);
    grid->SetRowCount(3);
    const struct {
        int col, row;
        int nextCol, nextRow, rows;
    } cases[] = {{1, 1, 2, 1, 3}, {2, 1, 1, 2, 3}, {2, 2, 1, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.col << "," << c.row);
        grid->FocusCell(c.col, c.row);
        grid->SetFocus();
        vcl::PressKey(*grid, vcl::VK_RETURN);
        EXPECT_EQ(grid->Col(), c.nextCol);
        EXPECT_EQ(grid->Row(), c.nextRow);
        EXPECT_EQ(grid->RowCount(), c.rows);
        EXPECT_EQ(form->ActiveControl(), grid);
    }
}

// ---- The server part in this process --------------------------------------------------------------

class InProcessRunTest : public KeysTest {
protected:
    std::optional<ScopedEnv> record;

    void SetUp() override {
        KeysTest::SetUp();
        // Tells the recording server part which file to append its runs to.
        record.emplace("VX_TEST_SERVERPART_RECORD", Root() + "record.txt");
    }

    // The recording server part as TRQB58S in the folder.
    void InstallServerPart(const std::string& folder) const {
        std::filesystem::create_directories(folder);
        // Overwrites any earlier copy, so a test can install the part more than once.
        std::filesystem::copy_file(VX_RECORDING_SERVERPART, folder + "TRQB58S.so",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The runs recorded: the library's file name and the arguments, tab-separated.
    std::vector<std::string> Runs() const {
        std::vector<std::string> lines;
        std::ifstream file(Root() + "record.txt");
        // One line per run, in the order the runs happened.
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    static bool Run(TTestProgramForm* form, const std::string& kind) {
        // Arguments are run id, program, an empty text, company, user, class, kind, database, the
        // values, 1 and the job number. 1080 and 1091 show how each kind passes them on.
        return form->RunServerPartInProcess("2024030500", "TRQB58", "", "C01", "ADMIN", "TRQB58S.Class1", kind,
                                            "COMPANYDB", rtl::Variant::ArrayOf({"1001", "NTD"}), 1,
                                            "202403050001");
    }
};

TEST_F(InProcessRunTest, ABatchProgramsServerPartGetsTheBatchArguments) {
    InstallServerPart(PackageFolder());
    auto* form = InitializedForm();
    EXPECT_TRUE(Run(form, "B"));
    // A batch run passes run id, company, user, values, database, job number and the product, 37.
    EXPECT_THAT(Runs(), ElementsAre(PackageFolder() + "TRQB58S.so\t"
                                    "[2024030500|C01|ADMIN|[1001|NTD]|COMPANYDB|202403050001|37]"));
    ASSERT_EQ(keys->FileListCalls.size(), 1u);
    // The server's file list is asked with the library's name in lower case, with a .dll suffix.
    EXPECT_EQ(keys->FileListCalls[0][0].AsString(), "trqb58s.dll");
    EXPECT_THAT(form->MessageTexts, HasSubstr("run 2024030500 done"));
}

TEST_F(InProcessRunTest, AnyOtherKindGetsTheLongArgumentsWithTheCaptionsFlagAndCodePage) {
    InstallServerPart(PackageFolder());
    auto* form = InitializedForm();
    EXPECT_TRUE(Run(form, "r"));
    // Before captions are fetched the flag is 0, and after they are fetched it is 1. The kind "r"
    // is passed as "R", with code page 936 last.
    rtl::Variant captions = rtl::Variant::CreateArray({{1, form->OptionCount}});
    ASSERT_TRUE(form->GetOptionCaptions(captions, 0));
    EXPECT_TRUE(Run(form, "r"));
    EXPECT_THAT(Runs(), ElementsAre(PackageFolder() + "TRQB58S.so\t"
                                    "[2024030500||C01|ADMIN|COMPANYDB|[1001|NTD]|1|R|202403050001|37|0|936]",
                                    PackageFolder() + "TRQB58S.so\t"
                                    "[2024030500||C01|ADMIN|COMPANYDB|[1001|NTD]|1|R|202403050001|37|1|936]"));
}

TEST_F(InProcessRunTest, TheFirstWorkFolderWithACopyWinsAndThePackageFolderServesWhenNoneHasOne) {
    // Folders are searched in their listed order. At first only Lib3 has a copy, so it runs. Once
    // S_PKG, listed before Lib3, has one, S_PKG wins.
    WriteFile("server/CoravelS.ini", "[WorkDLLPath]\nA=Lib1\nB=S_PKG\nC=Lib3\n");
    InstallServerPart(Root() + "server/Lib3/");
    auto* form = InitializedForm();
    EXPECT_TRUE(Run(form, "B"));
    InstallServerPart(PackageFolder());
    EXPECT_TRUE(Run(form, "B"));
    const std::vector<std::string> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_THAT(runs[0], StartsWith(Root() + "server/Lib3/TRQB58S.so\t"));
    EXPECT_THAT(runs[1], StartsWith(PackageFolder() + "TRQB58S.so\t"));
}

TEST_F(InProcessRunTest, AFailedRunIsFalseAndReportsTheFailureAndTheServerPartsMessage) {
    InstallServerPart(PackageFolder());
    // The recording part fails with this text. MessageTexts holds it, then the stop notice, each
    // followed by "; ".
    ScopedEnv failure("VX_TEST_SERVERPART_FAIL", "deposit month is closed");
    auto* form = InitializedForm();
    EXPECT_FALSE(Run(form, "B"));
    EXPECT_EQ(form->MessageTexts, "deposit month is closed; run stopped; ");
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(InProcessRunTest, AServerPartThatCannotBeLoadedEndsTheRunWithFalse) {
    auto* form = InitializedForm();
    EXPECT_FALSE(Run(form, "B"));
    // With no library installed, the load failure names the package folder without its trailing
    // "/".
    EXPECT_THAT(form->MessageTexts, HasSubstr("Load Library " + PackageFolder().substr(0, PackageFolder().size() - 1)));
    EXPECT_THAT(Runs(), IsEmpty());
}

TEST_F(InProcessRunTest, AMissingCopyIsFetchedFromTheServerBeforeTheRun) {
    WriteRegistry(true);
    std::ifstream library(VX_RECORDING_SERVERPART, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(library)), std::istreambuf_iterator<char>());
    // The signed archive is published to depot. The file description points at it, with a path
    // that differs in letter case, and gives a modified time for the update check.
    std::filesystem::create_directories(Root() + "depot/S_PKG");
    signer.Publish(Root() + "depot/S_PKG/", "trqb58s.dll.zip", {{"TRQB58S.so", bytes}});
    keys->FileDescription = "<Modify>2024-03-05 10:00:00</Modify><Path>" + Root() + "Depot/S_PKG/TRQB58S.DLL</Path>";
    auto* form = InitializedForm();
    EXPECT_TRUE(Run(form, "B")) << form->MessageTexts;
    // The fetched library is unpacked into the package folder and run from there.
    EXPECT_THAT(Runs(), ElementsAre(StartsWith(PackageFolder() + "TRQB58S.so\t")));
}

TEST_F(InProcessRunTest, ACopyThatCannotBeFetchedEndsTheRunWithTheDownloadsFailure) {
    WriteRegistry(true);
    keys->FileDescription = "<Modify>2024-03-05 10:00:00</Modify><Path>" + Root() + "depot/TRQB58S.DLL</Path>";
    // Abort answers the download failure message, so the run ends without running anything.
    Driver().QueueAnswer(vcl::mrAbort);
    auto* form = InitializedForm();
    EXPECT_FALSE(Run(form, "B"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0].Text, StartsWith("DownLoad new file["));
    EXPECT_THAT(form->MessageTexts, HasSubstr("DownLoad new file["));
    EXPECT_THAT(Runs(), IsEmpty());
}

// The server's archive was changed after it was signed: nothing of it is
// unpacked or loaded, the run ends with the reason, and the installed library
// is the one that runs once the update is out of the way.
TEST_F(InProcessRunTest, ATamperedUpdateIsRefusedBeforeAnythingIsUnpackedAndTheOldLibraryStillRuns) {
    WriteRegistry(true);
    InstallServerPart(PackageFolder());
    const std::string installed = PackageFolder() + "TRQB58S.so";
    // Dated five years back, so the server's copy counts as newer and an update is tried.
    std::filesystem::last_write_time(installed, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5));
    const auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes(installed);
    std::filesystem::create_directories(Root() + "depot/S_PKG");
    // A signed archive is published first and then overwritten with an unsigned one holding other
    // bytes and an extra file. Its hash therefore no longer matches the signed list.
    signer.Publish(Root() + "depot/S_PKG/", "trqb58s.dll.zip", {{"TRQB58S.so", "a library"}});
    ziptest::WriteZip(Root() + "depot/S_PKG/trqb58s.dll.zip", {{"TRQB58S.so", "not a library"}, {"extra.so", "x"}});
    keys->FileDescription = "<Modify>2024-03-05 10:00:00</Modify><Path>" + Root() + "depot/S_PKG/TRQB58S.DLL</Path>";
    // The installed copy is checked, and then once more as the package folder's.
    Driver().QueueAnswer(vcl::mrAbort);
    Driver().QueueAnswer(vcl::mrAbort);
    auto* form = InitializedForm();
    EXPECT_FALSE(Run(form, "B"));
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_THAT(Shown()[0].Text, StartsWith("Unzip new file[" + PackageFolder() + "TRQB58S.DLL] failed. Refused archive"));
    EXPECT_THAT(form->MessageTexts, HasSubstr("its SHA-256 is not the one the signed package list gives"));
    EXPECT_THAT(Runs(), IsEmpty());
    // The installed bytes are unchanged and extra.so is absent, so nothing from the refused
    // archive reached the folder.
    EXPECT_EQ(bytes(installed), before);
    EXPECT_FALSE(std::filesystem::exists(PackageFolder() + "extra.so"));

    // With self-update switched off again, the same form runs the installed library.
    WriteRegistry(false);
    EXPECT_TRUE(Run(form, "B")) << form->MessageTexts;
    EXPECT_THAT(Runs(), ElementsAre(StartsWith(installed + "\t")));
}

}  // namespace
