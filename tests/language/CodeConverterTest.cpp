// The code converter: directions from the workstation's code pages, values
// and variant arrays, and whole forms converted for display.
#include "language/CodeConverter.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include "tests/framework/FrameworkTestSupport.h"
#include "WorkstationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rtl::Variant;
using namespace vcl;

// The fixture pairs the workstation setup with the framework base. Each test calls SetWorkstation
// before NewConverter, and the table tests build a fresh converter per case. The modes a test
// checks are therefore those of the workstation set just before.
class CodeConverterTest : public languagetest::WorkstationTest<frameworktest::FrameworkTest> {
protected:
    // The converter has no owner; TOwnedPtr destroys it at the end of each test or loop iteration,
    // so no converter outlives the workstation it was built for.
    TOwnedPtr<TCodeConverter> NewConverter() { return TOwnedPtr<TCodeConverter>(new TCodeConverter(nullptr)); }
};

// The translator counts as loaded exactly when the UI mode is nonzero. The same settings give
// different modes on different systems: UI "936" with DB "950" yields modes 4 and 1 on system 950,
// but 0 and 1 on system 936. So the system code page, not only the configured pages, decides
// whether a translator is loaded.
TEST_F(CodeConverterTest, TheTranslatorIsLoadedWhenTheUserInterfaceNeedsConversion) {
    // An empty ui or db text leaves that page unset. The comments of the later table read system
    // 950 with both unset as a Big5 UI over a GB database.
    const struct {
        int system;
        const char* ui;
        const char* db;
        int uiMode;
        int dbMode;
    } cases[] = {
        {936, "", "", 0, 0},       {950, "", "", 2, 2},    {950, "936", "950", 4, 1},
        {936, "950", "", 2, 2},    {1252, "", "", 0, 0},   {936, "936", "950", 0, 1},
    };
    for (const auto& c : cases) {
        // The trace names the row, so a failing expectation shows which combination of system, UI
        // and DB broke.
        SCOPED_TRACE(std::to_string(c.system) + " " + c.ui + " " + c.db);
        SetWorkstation(c.system, c.ui, c.db);
        const auto converter = NewConverter();
        EXPECT_EQ(converter->UIConvertMode(), c.uiMode);
        EXPECT_EQ(converter->DBConvertMode(), c.dbMode);
        EXPECT_EQ(converter->TranslatorLoaded(), c.uiMode != 0);
    }
}

TEST_F(CodeConverterTest, SingleValuesBecomeConvertedTexts) {
    // System 950 with nothing set gives UI mode 2, as in the first test, so a translator is loaded
    // and direction 2 really converts.
    SetWorkstation(950, "", "");
    const auto converter = NewConverter();
    // Direction 2 turns GB text into Big5 and 1 turns Big5 into GB. Directions 0, 3 and 4 leave
    // the value as it is. Under 2 a number becomes its text (5 gives "5"), but under 3 it stays a
    // number. Empty and null pass through unchanged, and an ansi value keeps its kind.
    const struct {
        int direction;
        Variant value;
        Variant expected;
    } cases[] = {
        {2, Variant("银行存款"), Variant("銀行存款")},
        {1, Variant("銀行存款"), Variant("银行存款")},
        {2, Variant::Ansi("银行"), Variant::Ansi("銀行")},  // an ansi text stays ansi
        {2, Variant(5), Variant("5")},
        {4, Variant("银行"), Variant("银行")},
        {3, Variant(5), Variant(5)},
        {0, Variant("银行"), Variant("银行")},
        {2, Variant(), Variant()},
        {2, Variant::Null(), Variant::Null()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(converter->ConvertValue(c.direction, c.value), c.expected);
    }
    // These are the plain string forms of the two directions; an empty string maps to an empty
    // string.
    EXPECT_EQ(converter->GBToBig5("后台处理"), "後臺處理");
    EXPECT_EQ(converter->Big5ToGB("後臺處理"), "后台处理");
    EXPECT_EQ(converter->GBToBig5(""), "");
}

TEST_F(CodeConverterTest, ArraysConvertElementByElement) {
    SetWorkstation(950, "", "");
    const auto converter = NewConverter();

    // One dimension: every element but null becomes a text, nested arrays too.
    const Variant list = Variant::ArrayOf({1, "银行", Variant::Null(), Variant(), Variant::ArrayOf({"存款处理", 2.5})});
    // Each element is converted on its own, and nested arrays recursively. Null stays null, but an
    // empty element becomes "" here, whereas a single empty value stays empty. The 2.5 becomes
    // "2.5".
    EXPECT_EQ(converter->ConvertValue(2, list),
              Variant::ArrayOf({"1", "銀行", Variant::Null(), "", Variant::ArrayOf({"存款處理", "2.5"})}));
    // Under direction 4 the elements still become texts (1 gives "1"), but the GB text itself is
    // not translated.
    EXPECT_EQ(converter->ConvertValue(4, Variant::ArrayOf({1, "银行"})), Variant::ArrayOf({"1", "银行"}));

    // Two dimensions: empty and null cells stay, the others become converted texts.
    Variant grid = Variant::CreateArray({{0, 1}, {1, 2}});
    // The grid has bounds 0..1 and 1..2, so it holds four cells. Only three are set here, and
    // {0,2} stays empty.
    grid.At({0, 1}) = "货币";
    grid.At({1, 1}) = Variant::Null();
    grid.At({1, 2}) = 7;
    // Starting the expectation from a copy keeps the empty cell and the null at {1,1} as they are.
    // Unlike the one-dimensional case, empty cells are not turned into "".
    Variant expected = grid;
    expected.At({0, 1}) = "貨幣";
    expected.At({1, 2}) = "7";
    EXPECT_EQ(converter->ConvertValue(2, grid), expected);

    // Three dimensions stay as they are.
    Variant cube = Variant::CreateArray({{0, 0}, {0, 0}, {0, 0}});
    // A single cell in three dimensions is enough to show the whole array coming back unchanged,
    // even though it holds convertible text.
    cube.At({0, 0, 0}) = "银行";
    EXPECT_EQ(converter->ConvertValue(2, cube), cube);
}

TEST_F(CodeConverterTest, TextsTravelBetweenDatabaseAndUserInterfaceInTheDirectionsOfTheModes) {
    // Each row gives the workstation, two inputs and the four expected results. DBToUI and ResToUI
    // get shown, while UIToDB and UIToRes get stored.
    const struct {
        int system;
        const char* ui;
        const char* db;
        const char* shown;   // a database and language text for display
        const char* stored;  // a text the user entered, for the database and the language texts
        const char* dbToUI;
        const char* uiToDB;
        const char* resToUI;
        const char* uiToRes;
    } cases[] = {
        // UI Big5, database GB (modes 2 and 2).
        {950, "", "", "银行", "銀行", "銀行", "银行", "銀行", "银行"},
        // UI GB on a Big5 system, database Big5 (modes 4 and 1): language texts stay.
        {950, "936", "950", "銀行", "银行", "银行", "銀行", "銀行", "银行"},
        // UI GB on a GB system, database Big5 (modes 0 and 1): without translator nothing converts.
        {936, "936", "950", "銀行", "银行", "銀行", "银行", "銀行", "银行"},
    };
    // Take the second row (modes 4 and 1). DBToUI turns "銀行" into "银行" and UIToDB turns "银行" into
    // "銀行". ResToUI and UIToRes give their inputs back unchanged, so language texts are not
    // touched under UI mode 4. In the third row no translator is loaded, so all four calls return
    // their inputs.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " " + c.ui + " " + c.db);
        SetWorkstation(c.system, c.ui, c.db);
        const auto converter = NewConverter();
        EXPECT_EQ(converter->DBToUI(c.shown), Variant(c.dbToUI));
        EXPECT_EQ(converter->UIToDB(c.stored), Variant(c.uiToDB));
        EXPECT_EQ(converter->ResToUI(c.shown), Variant(c.resToUI));
        EXPECT_EQ(converter->UIToRes(c.stored), Variant(c.uiToRes));
    }
}

// On the way out, a text the translator rejects raises, both alone and inside an array. On the way
// back (UIToDB, UIToRes) the input comes back unchanged. The whole array is kept, so even its
// valid "銀行" element is not turned into GB.
TEST_F(CodeConverterTest, TranslatorFailuresPassOnExceptOnTheWayBack) {
    SetWorkstation(950, "", "");
    const auto converter = NewConverter();
    const Variant broken("银\xff");
    EXPECT_THROW(converter->ConvertValue(2, broken), rtl::Exception);
    EXPECT_THROW(converter->DBToUI(Variant::ArrayOf({"银行", broken})), rtl::Exception);
    EXPECT_EQ(converter->UIToDB(broken), broken);
    EXPECT_EQ(converter->UIToRes(Variant::ArrayOf({"銀行", broken})), Variant::ArrayOf({"銀行", broken}));
}

// ---- Forms ----------------------------------------------------------------------------------

// A form with a control of every kind the conversion treats, designed with GB texts.
class TDesignedForm : public TForm {
public:
    // Each control comes from Control<T>, which makes the form its owner and parent, so it is
    // freed with the form.
    explicit TDesignedForm(TComponent* owner) : TForm(owner) {
        SetCaption("银行存款月结");
        SetHint("月结说明");
        label = Control<TLabel>();
        label->SetCaption("银行代号");
        label->SetHint("输入银行代号");
        edit = Control<TEdit>();
        edit->SetText("银行");
        dropDown = Control<TComboBox>();
        // The first item carries the label as its object, so the tests can check that conversion
        // keeps the object beside the replaced text.
        dropDown->Items()->AddObject("人民币", label);
        dropDown->Items()->Add("美元");
        // Only dropDown gets a selection (index 1). dropDownList and simpleCombo start at -1,
        // which the style test uses to show which combo boxes gain a selection.
        dropDown->SetItemIndex(1);
        dropDownList = Control<TComboBox>();
        dropDownList->SetStyle(csDropDownList);
        dropDownList->Items()->Add("直接处理");
        dropDownList->Items()->Add("后台处理");
        simpleCombo = Control<TComboBox>();
        // simpleCombo has no items and the csSimple style; the tests expect conversion to leave
        // both its style and its selection alone.
        simpleCombo->SetStyle(csSimple);
        listBox = Control<TListBox>();
        listBox->Items()->Add("处理");
        memo = Control<TMemo>();
        memo->Lines()->Add("第一行说明");
        statusBar = Control<TStatusBar>();
        statusBar->Panels()->Add()->SetText("处理中");
        listView = Control<TListView>();
        for (const char* caption : {"项目", "类型", "状态"}) listView->Columns()->Add()->SetCaption(caption);
        // The list view has three columns, and the caption fills the first. So the sub-items fill
        // columns two and three, and the third sub-item of the second row ("条件") has no column.
        // The Big5 test expects that sub-item untouched.
        AddListItem("银行", {"存款"});
        AddListItem("货币", {"汇率", "币别", "条件"});
        tabSet = Control<TTabSet>();
        tabSet->Tabs()->Add("选项");
        tabSet->Tabs()->Add("时间");
        tabSet->SetTabIndex(1);
        treeView = Control<TTreeView>();
        // The tree has the root "项目" and one child "条件", so in flat order Item(0) is the root and
        // Item(1) the child.
        treeView->Items()->AddChild(treeView->Items()->Add(nullptr, "项目"), "条件");
        grid = Control<TStringGrid>();
        grid->SetColCount(2);
        grid->SetRowCount(2);
        grid->SetCells(1, 1, "银行");
        alignGrid = Control<TStringAlignGrid>();
        alignGrid->SetColCount(2);
        alignGrid->SetRowCount(2);
        alignGrid->SetCells(0, 1, "货币");
        // The hint cell, the cell font, the cell property strings, the column font and strings,
        // and the row font each give the conversion a separate place to reach in the align grid.
        alignGrid->SetHintCell(0, 0, "说明");
        alignGrid->FontCell(1, 1);
        alignGrid->CellProperties(0, 1).Strings()->Add("选项");
        alignGrid->FontCol(0);
        alignGrid->ColProperties(1).Strings()->Add("类型");
        alignGrid->FontRow(1);
        selectPanel = Control<TSelectPanel>();
        // Each word list goes to the panel through SetWords; the list handed over lives only for
        // the duration of that call.
        SetWords(&TSelectPanel::SetChildHints, {"选择范围"});
        SetWords(&TSelectPanel::SetBeginWords, {"起始", "开始"});
        SetWords(&TSelectPanel::SetFinalWords, {"结束", "终止"});
        selectPanel->SetHintWord("范围");
        selectPanel->ListBox->AddRow({"银行", "存款"});
        // The popup and main menu are owned by the form but have no parent. The main menu has no
        // items; the tests only check that it becomes owner-drawn.
        popup = new TPopupMenu(this);
        menuItem = new TMenuItem(this);
        menuItem->SetCaption("删除");
        popup->Items()->Add(menuItem);
        mainMenu = new TMainMenu(this);
    }

    TLabel* label;
    TEdit* edit;
    TComboBox* dropDown;
    TComboBox* dropDownList;
    TComboBox* simpleCombo;
    TListBox* listBox;
    TMemo* memo;
    TStatusBar* statusBar;
    TListView* listView;
    TTabSet* tabSet;
    TTreeView* treeView;
    TStringGrid* grid;
    TStringAlignGrid* alignGrid;
    TSelectPanel* selectPanel;
    TPopupMenu* popup;
    TMenuItem* menuItem;
    TMainMenu* mainMenu;

    // The texts come out as the column captions first, then each item's caption followed by its
    // sub-items. For the designed form that is 3 + 2 + 4 = 9 texts.
    std::vector<std::string> ListViewTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < listView->Columns()->Count(); ++i) texts.push_back(listView->Columns()->Items(i)->Caption());
        for (int i = 0; i < listView->Items()->Count(); ++i) {
            const TListItem& item = *listView->Items()->Item(i);
            texts.push_back(item.Caption());
            for (int k = 0; k < item.SubItems()->Count(); ++k) texts.push_back(item.SubItems()->Get(k));
        }
        return texts;
    }

private:
    template <class T>
    T* Control() {
        T* control = new T(this);
        control->SetParent(this);
        return control;
    }
    // The member-function pointer lets one helper fill ChildHints, BeginWords and FinalWords
    // through their setters from a local TStringList.
    void SetWords(void (TSelectPanel::*set)(TStrings*), std::initializer_list<const char*> words) {
        TStringList list;
        for (const char* word : words) list.Add(word);
        (selectPanel->*set)(&list);
    }
    void AddListItem(const char* caption, std::initializer_list<const char*> subItems) {
        TListItem* item = listView->Items()->Add();
        item->SetCaption(caption);
        for (const char* subItem : subItems) item->SubItems()->Add(subItem);
    }
};

using FormPtr = TOwnedPtr<TDesignedForm>;

// Copying into a vector lets EXPECT_EQ compare a whole list and print both sides on failure.
std::vector<std::string> Lines(const TStrings& strings) {
    std::vector<std::string> lines;
    for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings.Get(i));
    return lines;
}

// Every switched font is expected to be SimSun with the given charset; `what` names the font in a
// failure message.
void ExpectFont(const TFont& font, TFontCharset charset, const std::string& what) {
    EXPECT_EQ(font.Name(), "SimSun") << what;
    EXPECT_EQ(font.Charset(), charset) << what;
}

TEST_F(CodeConverterTest, ABig5UserInterfaceShowsEveryTextOfTheFormInBig5) {
    // The caption bar follows the system: only a Big5 system shows it in Big5.
    for (const auto& [system, caption] : {std::pair{950, "銀行存款月結"}, std::pair{936, "银行存款月结"}}) {
        // Both rows set the UI to "950". Only the caption depends on the system: it is Big5 on
        // system 950 and stays GB on system 936, while every other text of the form is Big5 in
        // both.
        SCOPED_TRACE(system);
        SetWorkstation(system, "950", "");
        const auto converter = NewConverter();
        const FormPtr form(CreateForm<TDesignedForm>(nullptr));
        converter->ConvertForm(*form);

        EXPECT_EQ(form->Caption(), caption);
        EXPECT_EQ(form->Hint(), "月結說明");
        EXPECT_EQ(form->label->Caption(), "銀行代號");
        EXPECT_EQ(form->label->Hint(), "輸入銀行代號");
        // An edit's text counts as user input, not as form design, so it stays GB.
        EXPECT_EQ(form->edit->Text(), "银行");  // entered texts are not the form's
        EXPECT_EQ(Lines(*form->dropDown->Items()), (std::vector<std::string>{"人民幣", "美元"}));
        // The item texts are replaced without losing the object stored beside the first item.
        EXPECT_EQ(form->dropDown->Items()->GetObject(0), form->label);
        EXPECT_EQ(Lines(*form->dropDownList->Items()), (std::vector<std::string>{"直接處理", "後臺處理"}));
        EXPECT_EQ(Lines(*form->listBox->Items()), std::vector<std::string>{"處理"});
        EXPECT_EQ(Lines(*form->memo->Lines()), std::vector<std::string>{"第一行說明"});
        EXPECT_EQ(form->statusBar->Panels()->Items(0)->Text(), "處理中");
        // The last sub-item has no column of its own and is left.
        EXPECT_EQ(form->ListViewTexts(), (std::vector<std::string>{"項目", "類型", "狀態", "銀行", "存款", "貨幣",
                                                                   "匯率", "幣別", "条件"}));
        EXPECT_EQ(Lines(*form->tabSet->Tabs()), (std::vector<std::string>{"選項", "時間"}));
        // Rewriting the tabs keeps the selected tab at index 1.
        EXPECT_EQ(form->tabSet->TabIndex(), 1);
        EXPECT_EQ(form->treeView->Items()->Item(0)->Text(), "項目");
        EXPECT_EQ(form->treeView->Items()->Item(1)->Text(), "條件");
        EXPECT_EQ(form->grid->Cells(1, 1), "銀行");
        EXPECT_EQ(form->alignGrid->Cells(0, 1), "貨幣");
        EXPECT_EQ(form->alignGrid->CellHint(0, 0), "說明");
        EXPECT_EQ(Lines(*form->alignGrid->CellProperties(0, 1).Strings()), std::vector<std::string>{"選項"});
        EXPECT_EQ(Lines(*form->alignGrid->ColProperties(1).Strings()), std::vector<std::string>{"類型"});
        EXPECT_EQ(Lines(*form->selectPanel->ChildHints()), std::vector<std::string>{"選擇範圍"});
        EXPECT_EQ(Lines(*form->selectPanel->BeginWords()), (std::vector<std::string>{"起始", "開始"}));
        EXPECT_EQ(Lines(*form->selectPanel->FinalWords()), (std::vector<std::string>{"結束", "終止"}));
        EXPECT_EQ(form->selectPanel->HintWord(), "範圍");
        EXPECT_EQ(form->selectPanel->ListBox->RowTexts(0), (std::vector<std::string>{"銀行", "存款"}));
        EXPECT_EQ(form->menuItem->Caption(), "刪除");
    }
}

TEST_F(CodeConverterTest, ABig5UserInterfaceSwitchesFontsListsAndMenusToBig5) {
    SetWorkstation(950, "", "");
    const auto converter = NewConverter();
    const FormPtr form(CreateForm<TDesignedForm>(nullptr));
    converter->ConvertForm(*form);

    // ClassName labels a failing control in the output.
    for (TControl* control : std::vector<TControl*>{form->label, form->dropDown, form->listView, form->alignGrid})
        ExpectFont(*control->Font(), CHINESEBIG5_CHARSET, control->ClassName());
    // The screen's icon, hint and menu fonts are application-wide, yet ConvertForm on a single
    // form switches them as well.
    ExpectFont(*Screen->IconFont(), CHINESEBIG5_CHARSET, "icon font");
    ExpectFont(*Screen->HintFont(), CHINESEBIG5_CHARSET, "hint font");
    ExpectFont(*Screen->MenuFont(), CHINESEBIG5_CHARSET, "menu font");
    ExpectFont(*form->alignGrid->FontCell(1, 1), CHINESEBIG5_CHARSET, "cell font");
    ExpectFont(*form->alignGrid->FontCol(0), CHINESEBIG5_CHARSET, "column font");
    ExpectFont(*form->alignGrid->FontRow(1), CHINESEBIG5_CHARSET, "row font");

    // Combo boxes draw their items with a fixed height and keep (or get) a selection.
    EXPECT_EQ(form->dropDown->Style(), csOwnerDrawFixed);
    // dropDown keeps its selection at 1, while dropDownList goes from -1 to 0. simpleCombo keeps
    // both its style and -1.
    EXPECT_EQ(form->dropDown->ItemIndex(), 1);
    EXPECT_EQ(form->dropDownList->Style(), csOwnerDrawFixed);
    EXPECT_EQ(form->dropDownList->ItemIndex(), 0);
    EXPECT_EQ(form->simpleCombo->Style(), csSimple);
    EXPECT_EQ(form->simpleCombo->ItemIndex(), -1);
    EXPECT_EQ(form->listBox->Style(), lbOwnerDrawFixed);
    EXPECT_TRUE(form->popup->OwnerDraw());
    EXPECT_TRUE(form->mainMenu->OwnerDraw());
}

// System 950 with UI "936" gives UI mode 4. The caption follows the system into Big5, but the
// control texts stay GB and the fonts switch to the GB2312 charset. Compared with a Big5 UI,
// dropDown becomes variable-height owner-draw, and dropDownList gets no selection.
TEST_F(CodeConverterTest, AGbUserInterfaceOnABig5SystemKeepsTextsWithGbFonts) {
    SetWorkstation(950, "936", "");
    const auto converter = NewConverter();
    const FormPtr form(CreateForm<TDesignedForm>(nullptr));
    converter->ConvertForm(*form);

    EXPECT_EQ(form->Caption(), "銀行存款月結");
    EXPECT_EQ(form->label->Caption(), "银行代号");
    EXPECT_EQ(Lines(*form->dropDownList->Items()), (std::vector<std::string>{"直接处理", "后台处理"}));
    EXPECT_EQ(form->ListViewTexts()[0], "项目");
    ExpectFont(*form->label->Font(), GB2312_CHARSET, "label");
    ExpectFont(*Screen->MenuFont(), GB2312_CHARSET, "menu font");
    EXPECT_EQ(form->dropDown->Style(), csOwnerDrawVariable);
    EXPECT_EQ(form->dropDown->ItemIndex(), 1);
    EXPECT_EQ(form->dropDownList->Style(), csOwnerDrawFixed);
    EXPECT_EQ(form->dropDownList->ItemIndex(), -1);
    EXPECT_TRUE(form->popup->OwnerDraw());
}

// System 936 with nothing set gives mode 0. The font names are captured before ConvertForm, so the
// test can show that texts, fonts, combo styles and menu drawing all stay as designed.
TEST_F(CodeConverterTest, WithoutConversionTheFormStaysAsDesigned) {
    SetWorkstation(936, "", "");
    const auto converter = NewConverter();
    const FormPtr form(CreateForm<TDesignedForm>(nullptr));
    const std::string labelFont = form->label->Font()->Name();
    const std::string menuFont = Screen->MenuFont()->Name();
    converter->ConvertForm(*form);

    EXPECT_EQ(form->Caption(), "银行存款月结");
    EXPECT_EQ(form->label->Caption(), "银行代号");
    EXPECT_EQ(form->label->Font()->Name(), labelFont);
    EXPECT_EQ(Screen->MenuFont()->Name(), menuFont);
    EXPECT_EQ(form->dropDown->Style(), csDropDown);
    EXPECT_FALSE(form->popup->OwnerDraw());
}

}  // namespace
