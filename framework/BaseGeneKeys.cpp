// TfrmBaseGene: the form's keys, F1 help, F2 lookups through the shell's
// lookup window, and the run of the program's server part in this process.

#include "framework/BaseGene.h"

#include "framework/Edition.h"
#include "module/SvrController.h"
#include "platform/os/DynLib.h"
#include "platform/os/Path.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Grids.h"
#include "support/VXDownLoadNewFileU.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

// The help id of a program: a prefix by the program's group ("A" 6, "M" 8,
// else 1), a digit by its type letter ("B" 3, "R" 2), its last two
// characters and "0000". "" for a type without help.
std::string HelpIdOf(const std::string& programId) {
    if (programId.size() < 4) return {};
    std::string prefix = "1";
    std::size_t typeAt = 3;
    if (programId[3] == 'A' || programId[3] == 'M') {
        prefix = programId[3] == 'A' ? "6" : "8";
        typeAt = 4;
    }
    if (typeAt >= programId.size()) return {};
    const char type = programId[typeAt];
    if (type != 'B' && type != 'R') return {};
    return prefix + (type == 'B' ? "3" : "2") + programId.substr(programId.size() - 2) + "0000";
}

// The grid a control belongs to: the grid itself, or the grid whose cell it edits.
vcl::TCustomGrid* GridOf(vcl::TWinControl* control) {
    if (auto* editor = dynamic_cast<vcl::TInplaceEdit*>(control)) return &editor->Grid();
    return dynamic_cast<vcl::TCustomGrid*>(control);
}

// Enter in a draw or string grid: the next column, or the first non-fixed
// column of the next row, which is added when the last row is left.
void MoveToNextCell(vcl::TCustomGrid& grid) {
    if (grid.Col() < grid.ColCount() - 1) {
        grid.FocusCell(grid.Col() + 1, grid.Row());
        return;
    }
    if (grid.Row() == grid.RowCount() - 1) grid.SetRowCount(grid.RowCount() + 1);
    grid.FocusCell(grid.FixedCols(), grid.Row() + 1);
}

// A control that stands for its parts as a page end: range panels and radio groups.
bool IsControlGroup(const vcl::TControl& control) {
    return control.InheritsFrom("TSelectPanel") || dynamic_cast<const vcl::TCustomRadioGroup*>(&control);
}

// The facts the properties dialog shows of a file.
std::string FileProperties(const std::string& fileName) {
    std::string text = "File: " + os::ExtractFileName(fileName) + "\rFolder: " + os::ExtractFilePath(fileName);
    std::error_code error;
    const std::filesystem::path file(os::NativePath(fileName));
    const auto size = std::filesystem::file_size(file, error);
    if (error) return text + "\rThe file cannot be read: " + error.message();
    const auto written = std::filesystem::last_write_time(file, error);
    text += "\rSize: " + std::to_string(size) + " bytes";
    if (!error) {
        const auto instant = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written));
        text += "\rModified: " + rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::LocalDateTime(instant));
    }
    return text;
}

}  // namespace

// ---- Keys ------------------------------------------------------------------------------------------

void TfrmBaseGene::FormKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState shift) {
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    switch (key) {
    case vcl::VK_ESCAPE: Close(); return;
    case vcl::VK_F1: ShowHelp(); return;
    case vcl::VK_F2: LookupKeyPressed(key, ActiveControl()); return;
    case 'V':
        if (ctrl && shift.Contains(vcl::ssAlt)) ShowModuleProperties();
        return;
    case vcl::VK_TAB:
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        if (!ctrl) return;
        pgOption->SelectNextPage(key == vcl::VK_TAB ? !shift.Contains(vcl::ssShift) : key == vcl::VK_NEXT);
        key = 0;
        return;
    default: return;
    }
}

void TfrmBaseGene::FormKeyPress(vcl::TObject*, char32_t& key) {
    if (key == U'\r') HandleEnter(key);
}

// Enter moves on: to the next cell in a grid, to the next page from a page
// end, else to the next control. A memo keeps it on its first two lines.
void TfrmBaseGene::HandleEnter(char32_t& key) {
    vcl::TWinControl* active = ActiveControl();
    if (!active) return;
    vcl::TCustomGrid* grid = GridOf(active);
    if (auto* drawGrid = dynamic_cast<vcl::TDrawGrid*>(grid)) {
        MoveToNextCell(*drawGrid);
        key = 0;
        return;
    }
    const auto* memo = dynamic_cast<const vcl::TCustomMemo*>(active);
    if (memo && memo->CaretPos().Y < 2) return;
    key = 0;
    if (IsPageEndControl(active) && !grid) SelectNextPageUnlessLast();
    else SelectNext(active, true, true);
}

// The control, or the range panel or radio group it belongs to, ends its page.
bool TfrmBaseGene::IsPageEndControl(vcl::TWinControl* control) const {
    auto listed = [this](const vcl::TControl* candidate) {
        return std::find(PageEndControls.begin(), PageEndControls.end(), candidate) != PageEndControls.end();
    };
    if (listed(control)) return true;
    for (const vcl::TControl* parent = control->Parent(); parent; parent = parent->Parent()) {
        if (IsControlGroup(*parent)) return listed(parent);
    }
    return false;
}

void TfrmBaseGene::SelectNextPageUnlessLast() {
    vcl::TTabSheet* active = pgOption->ActivePage();
    const vcl::TTabSheet* next = pgOption->FindNextPage(active, true, true);
    if (active && next && next->PageIndex() > active->PageIndex()) pgOption->SelectNextPage(true);
}

// Ctrl+Alt+V: the file properties of the module.
void TfrmBaseGene::ShowModuleProperties() {
    vcl::MessageDlg(FileProperties(ModuleFileName), vcl::mtInformation, {vcl::mbOK});
}

// ---- Help and lookups ----------------------------------------------------------------------------

void TfrmBaseGene::ShowHelp() {
    const std::string helpId = HelpIdOf(ProgramId);
    if (helpId.empty() || !SessionObject.IsObject()) return;
    SessionObject.AsObject()->Call("CallHelp", {rtl::Variant::ArrayOf({rtl::Copy(ProgramId, 1, 3), helpId})});
}

void TfrmBaseGene::LookupKeyPressed(vcl::WORD&, vcl::TControl* control) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
    if (windowed && windowed->CanFocus()) windowed->SetFocus();
    if (control != edPrintDate) return;
    // Without the lookup service the picker answers nothing; the date stays.
    const std::string picked = PickDate(edPrintDate->Text());
    if (!picked.empty()) edPrintDate->SetText(picked);
}

void TfrmBaseGene::OpenLookup(const std::string& tableCode, const std::string& key, rtl::Variant& result, bool flag,
                              const std::string& currentText, const rtl::Variant& extraKeys) {
    result = rtl::Variant();
    if (!LookupService.IsObject()) return;
    const rtl::Variant request = rtl::Variant::ArrayOf({
        tableCode, key, VxConverter->UIToDB(extraKeys), flag, VxConverter->UIToDB(rtl::Variant(currentText)),
        CompanyId, DatabaseName, static_cast<int>(Handle()), 1, false, ProductCode, "", "", "", DataRestriction,
        LookupRightB, LookupRightA, SessionObject, UserId});
    result = ForDisplay(LookupService.AsObject()->Call("F2GetData", {request}));
}

// ---- The server part in this process --------------------------------------------------------------

bool TfrmBaseGene::RunServerPartInProcess(const rtl::Variant& requestNumber, const std::string& programId,
                                          const std::string& emptyText, const std::string& companyId,
                                          const std::string& userId, const std::string&, const std::string& kind,
                                          const std::string& databaseName, const rtl::Variant& optionValues,
                                          int one, const std::string& subRequestNumber) {
    vcl::Application->ProcessMessages();
    const rtl::Variant arguments =
        rtl::UpperCase(kind) == "B"
            ? rtl::Variant::ArrayOf({requestNumber, companyId, userId, optionValues, databaseName, subRequestNumber,
                                     ProductCode})
            : rtl::Variant::ArrayOf({requestNumber, emptyText, companyId, userId, databaseName, optionValues, one,
                                     rtl::UpperCase(kind), subRequestNumber, ProductCode,
                                     OptionCaptionsBuilt ? 1 : 0, GetUICodePage()});
    const std::string library = ReadyServerPart(programId);
    const bool done = !library.empty() && ExecuteServerPart(library, arguments);
    vcl::Application->ProcessMessages();
    return done;
}

// The library of the first server folder whose copy is there and up to date;
// when none is, the package folder's (or else the first folder's) copy,
// fetched or refreshed. "" when no copy could be readied.
std::string TfrmBaseGene::ReadyServerPart(const std::string& programId) {
    std::vector<std::string> folders;
    edition::TServerIni().GetWorkDLLPaths(folders);
    const std::string name = programId + "S.DLL";
    if (folders.empty()) {
        // No server configuration names a folder: the run ends with the
        // library-level reason rather than an empty one.
        ReportFreeText(rtl::Format("Load Library %s Error!", name));
        return {};
    }
    std::string packageFolder;
    for (const std::string& folder : folders) {
        const std::string file = folder + name;
        if (!os::FindLibraryFile(file).empty() && ServerPartCopyIsReady(file)) return file;
        if (packageFolder.empty() && rtl::UpperCase(folder).find("S_PKG") != std::string::npos) packageFolder = folder;
    }
    const std::string file = (packageFolder.empty() ? folders.front() : packageFolder) + name;
    return ServerPartCopyIsReady(file) ? file : std::string();
}

// The self-update's check of one copy against the server's description.
bool TfrmBaseGene::ServerPartCopyIsReady(const std::string& file) {
    std::string message;
    const std::string description = ServerFileDescription(rtl::LowerCase(os::ExtractFileName(file)));
    if (vx::UpdateFileFromDescription(description, file, message, true)) return true;
    ReportFreeText(message);
    return false;
}

// The shell's description of the server's copy; "" when the shell gives none
// (the check then keeps an existing copy).
std::string TfrmBaseGene::ServerFileDescription(const std::string& fileName) {
    if (!SessionObject.IsObject()) return {};
    try {
        return rtl::VarToStr(SessionObject.AsObject()->Call("GetFileList", {rtl::Variant::ArrayOf({fileName})}));
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return {};
    }
}

// Loads the library, runs its server controller with the arguments and frees
// both; failures and the server part's message go to the message log.
bool TfrmBaseGene::ExecuteServerPart(const std::string& file, const rtl::Variant& arguments) {
    const os::TDynamicLibrary library(file);
    const auto makeController =
        library.Loaded() ? library.Proc<GetSvrControllerFunction>(kGetSvrControllerName) : nullptr;
    const std::unique_ptr<TSvrController> controller(makeController ? makeController() : nullptr);
    if (!controller) {
        ReportFreeText(rtl::Format("Load Library %s Error!", file));
        return false;
    }
    bool done = true;
    try {
        controller->Execute(arguments);
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        done = false;
    }
    // An empty message would clear the log, losing the failure just reported.
    const std::string message = controller->Message();
    if (!rtl::Trim(message).empty()) ReportFreeText(message);
    return done;
}
