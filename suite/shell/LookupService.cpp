/*
 * Implements the lookup service's automation methods over the query definitions and two dialogs.
 * F2GetData and GetPhrase both find a LOOKUP definition in the company database and run it. They
 * build a TLookupTable from the definition and the result, show it modally in TfrmLookup and
 * return what the user chose. ShowInputDay turns its request into date picker options. A database
 * name the caller gives is used when it is not blank; otherwise the session's database is used.
 */
#include "suite/shell/LookupService.h"

#include "platform/rtl/StrUtils.h"
#include "suite/shell/DatePickerForm.h"
#include "suite/shell/LookupForm.h"
#include "suite/shell/QueryDefinitions.h"
#include "suite/shell/ServiceArguments.h"
#include "suite/shell/ShellTexts.h"

namespace shell {
namespace {

// Positions in the lookup array of F2GetData.
constexpr int kTableCode = 0;
constexpr int kKey = 1;
constexpr int kKeyValues = 2;
constexpr int kMultiSelect = 3;
constexpr int kCurrentText = 4;
constexpr int kDatabase = 6;
constexpr int kWindow = 7;
constexpr int kDataRestriction = 14;
// Only the elements up to the database name must be present, so the array needs at least 7
// elements.
constexpr int kLookupArrayMinLength = kDatabase + 1;

// Positions in the request of ShowInputDay.
constexpr int kRepublicYears = 0;
constexpr int kStartDate = 1;

constexpr std::string_view kPhraseTable = "PHRASE";
constexpr std::string_view kPhraseKey = "01";

// The table the lookup window shows: the definition's title (or the default)
// and captions, the column names where captions are missing.
TLookupTable LookupTableOf(const TQueryDefinition& definition, TQueryResult result, const std::string& defaultTitle) {
    TLookupTable table;
    table.Title = definition.Title.empty() ? defaultTitle : definition.Title;
    table.Captions = definition.Captions;
    // The captions grow to the column count. Captions {"Code"} with columns CODE and NAME give
    // "Code" and "NAME". An empty caption, as from "a;;b", also takes its column's name. Captions
    // beyond the column count are kept as they are.
    table.Captions.resize(std::max(table.Captions.size(), result.Columns.size()));
    for (std::size_t i = 0; i < result.Columns.size(); ++i)
        if (table.Captions[i].empty()) table.Captions[i] = result.Columns[i];
    table.Rows = std::move(result.Rows);
    return table;
}

vcl::HWND WindowOf(const rtl::Variant& window) {
    // A non-numeric value, such as an empty variant, gives window 0.
    return window.IsNumeric() ? static_cast<vcl::HWND>(window.AsInteger()) : 0;
}

// Shows the lookup window; the rows chosen, none after Cancel.
std::vector<std::vector<rtl::Variant>> ChooseRows(const TLookupTable& table, const std::string& filter,
                                                  bool multiSelect, vcl::HWND window, TLanguage language) {
    // The owning pointer frees the form on every path, including an exception from ShowModal.
    vcl::TOwnedPtr<TfrmLookup> form(vcl::CreateForm<TfrmLookup>(table, filter, multiSelect, language));
    form->SetParentWindow(window);
    // Only OK yields rows. OK with nothing selected also returns an empty result, just as Cancel
    // does.
    if (form->ShowModal() != vcl::mrOk) return {};
    return form->ChosenRows();
}

}  // namespace

TLookupService::TLookupService(TShellContextPtr context)
    : rtl::DispatchObject("VxShell.F2Window"), context_(std::move(context)) {
    DefineMethod("F2GetData", 1, [this](Args& args) { return F2GetData(args[0]); });
    DefineMethod("ShowInputDay", 1, [this](Args& args) { return rtl::Variant(ShowInputDay(args[0])); });
    // GetPhrase accepts two or three arguments. Without the third, the window is an empty variant,
    // which WindowOf turns into 0.
    DefineMethod("GetPhrase", {2, 3}, [this](Args& args) {
        return rtl::Variant(GetPhrase(rtl::VarToStr(args[0]), rtl::VarToStr(args[1]),
                                      args.Count() > 2 ? args[2] : rtl::Variant()));
    });
}

rtl::Variant TLookupService::F2GetData(const rtl::Variant& request) const {
    // A scalar, a multi-dimensional array or an array of fewer than seven elements is refused
    // before any database work.
    if (!request.IsArray() || request.DimCount() != 1 || request.Length() < kLookupArrayMinLength)
        throw rtl::Exception(
            "F2GetData takes one array of the lookup's 19 elements (table code, key, key values, ...)");
    const std::string company = DatabaseOrSession(rtl::VarToStr(ArrayElement(request, kDatabase)));
    const suite::TDataRestriction restriction =
        suite::TDataRestriction::FromText(rtl::VarToStr(ArrayElement(request, kDataRestriction)));
    // QueryDefinition throws when no definition exists, whereas GetPhrase below returns an empty
    // string in that case.
    const TQueryDefinition definition =
        QueryDefinition(company, kLookupService, rtl::VarToStr(ArrayElement(request, kTableCode)),
                        rtl::VarToStr(ArrayElement(request, kKey)));
    const std::vector<rtl::Variant> keyValues = ArgumentValues(ArrayElement(request, kKeyValues));
    // When the definition has no title, the title is the table code and key, for example "CUST
    // 01".
    const TLookupTable table =
        LookupTableOf(definition, RunQueryDefinition(definition, company, keyValues, restriction),
                      definition.TableCode + " " + definition.Key);
    // An empty or null flag means a single row may be chosen.
    const rtl::Variant multiSelect = ArrayElement(request, kMultiSelect);
    const auto rows =
        ChooseRows(table, rtl::VarToStr(ArrayElement(request, kCurrentText)),
                   !multiSelect.IsEmptyOrNull() && multiSelect.AsBoolean(),
                   WindowOf(ArrayElement(request, kWindow)), context_->Installation.Language);
    // The result is an empty variant after Cancel or when no row was chosen; otherwise it holds
    // the rows as RowsToVariant builds them.
    return rows.empty() ? rtl::Variant() : RowsToVariant(rows);
}

std::string TLookupService::ShowInputDay(const rtl::Variant& request) const {
    const rtl::Variant republic = ArrayElement(request, kRepublicYears);
    TDatePickerOptions options;
    // As with the multi-select flag, empty or null means false.
    options.RepublicYears = !republic.IsEmptyOrNull() && republic.AsBoolean();
    options.StartDate = rtl::Trim(rtl::VarToStr(ArrayElement(request, kStartDate)));
    options.Language = context_->Installation.Language;
    return PickDate(options);
}

std::string TLookupService::GetPhrase(const std::string& userId, const std::string& database,
                                      const rtl::Variant& window) const {
    const std::string company = DatabaseOrSession(database);
    const std::optional<TQueryDefinition> definition =
        FindQueryDefinition(company, kLookupService, kPhraseTable, kPhraseKey);
    // A database without the PHRASE definition simply has no phrases: the result is an empty
    // string and no error is raised.
    if (!definition) return {};
    // Phrases are the user's own texts: no data restriction applies.
    TQueryResult phrases = RunQueryDefinition(*definition, company, {userId}, suite::TDataRestriction());
    const TLookupTable table = LookupTableOf(*definition, std::move(phrases),
                                             ShellText(TShellText::PhraseCaption, context_->Installation.Language));
    // The list has no initial filter and allows one row only. The phrase is that row's first
    // value, and a chosen row without values also gives an empty string.
    const auto rows = ChooseRows(table, "", false, WindowOf(window), context_->Installation.Language);
    return rows.empty() || rows.front().empty() ? std::string() : rtl::VarToStr(rows.front().front());
}

std::string TLookupService::DatabaseOrSession(const std::string& database) const {
    const std::string named = rtl::Trim(database);
    // A name made only of spaces counts as blank and means the session's database.
    return named.empty() ? context_->Session.DatabaseName : named;
}

}  // namespace shell
