/*
 * Tests a label that attaches itself to a control, and edits that own such a label or a lookup
 * button. The attached label places itself beside its focus control when one of its own properties
 * is written. It takes its caption from a bound field's display label, refuses to share a control
 * with a second label and forgets a freed control. The labelled edits move their label along with
 * them, share parent, enabled and visible with it, and forward Caption to it. Clicking the lookup
 * edit's button adds a lookup request to TLookupForm's Lookups.
 */
#include "controls/DBLabel.h"
#include "controls/VxrEdit.h"
#include "platform/vcl/DB.h"

#include "ControlsTestSupport.h"

using namespace vcl;
using controlstest::TLookupForm;
using vcltest::Make;

namespace {

class LabelTest : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = ShownForm();
        edit = Make<TEdit>(form.get(), form.get(), "ed01");
        label = Make<TDBLabel>(form.get(), form.get(), "lbl01");
    }
    void TearDown() override {
        form.reset();
        ControlsTest::TearDown();
    }

    TOwnedPtr<TLookupForm> form;
    TEdit* edit = nullptr;
    TDBLabel* label = nullptr;
};

TEST_F(LabelTest, ANewLabelHasItsOwnCaption) {
    // Later tests rely on these defaults: left side, a gap of 4 and both automatic options on.
    EXPECT_EQ(label->Caption(), "挂靠标签");
    EXPECT_EQ(label->Pos(), psLeft);
    EXPECT_EQ(label->Gap(), 4);
    EXPECT_TRUE(label->AutoAlign());
    EXPECT_TRUE(label->AutoCaption());
}

TEST_F(LabelTest, TheLabelGoesToTheChosenSideOfTheControl) {
    struct Case {
        const char* name;
        TPos pos;
        TRect control;
        int labelHeight;
        TPoint expected;
    };
    // For psLeft the label ends one gap (4) left of the control and is centred vertically: x = 100
    // - 4 - 40 = 56, y = 20 + (21 - 13) / 2 = 24. Right gives 100 + 120 + 4 = 224, top gives 20 -
    // 4 - 13 = 3 and bottom gives 20 + 21 + 4 = 45. Positions that would go negative are clamped
    // to 0.
    const Case cases[] = {
        {"left, centred on a higher edit", psLeft, Bounds(100, 20, 120, 21), 13, {56, 24}},
        {"left, level with an edit as high", psLeft, Bounds(100, 20, 120, 13), 13, {56, 20}},
        {"left, clamped at the left edge", psLeft, Bounds(10, 20, 120, 21), 13, {0, 24}},
        {"right", psRight, Bounds(100, 20, 120, 21), 13, {224, 24}},
        {"top", psTop, Bounds(100, 20, 120, 21), 13, {100, 3}},
        {"top, clamped at the top edge", psTop, Bounds(100, 5, 120, 21), 13, {100, 0}},
        {"bottom", psBottom, Bounds(100, 20, 120, 21), 13, {100, 45}},
    };
    // Auto size is off so the label keeps the 40 by 13 size the expected positions assume.
    label->SetAutoSize(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unbinding first makes each SetFocusControl a fresh binding that places the label.
        label->SetFocusControl(nullptr);
        label->SetBounds(0, 0, 40, c.labelHeight);
        edit->SetBoundsRect(c.control);
        label->SetPos(c.pos);
        label->SetFocusControl(edit);
        EXPECT_EQ((TPoint{label->Left(), label->Top()}), c.expected);
        EXPECT_EQ(label->Width(), 40);
    }
}

TEST_F(LabelTest, OnlyWrittenPropertiesPlaceTheLabelAgain) {
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 40, 13);
    edit->SetBounds(100, 20, 120, 21);
    label->SetFocusControl(edit);
    edit->SetLeft(200);
    // Moving the control alone does not move the label. Writing Gap aligns it again: 200 - 10 - 40
    // = 150.
    EXPECT_EQ(label->Left(), 56);
    label->SetGap(10);
    EXPECT_EQ(label->Left(), 150);
    // With AutoAlign off, changing Pos does not move the label.
    label->SetAutoAlign(false);
    label->SetPos(psRight);
    EXPECT_EQ(label->Left(), 150);
}

TEST_F(LabelTest, TheCaptionIsTheDisplayLabelOfTheBoundField) {
    auto* data = new TCustomClientDataSet(form.get());
    data->FieldDefs().Add("BANKNO", ftString, 10);
    data->CreateDataSet();
    data->FieldByName("BANKNO")->SetDisplayLabel("银行编号");
    auto* source = new TDataSource(form.get());
    source->SetDataSet(data);
    auto* dbEdit = Make<TDBEdit>(form.get(), form.get(), "edBank");
    dbEdit->SetDataSource(source);

    struct Case {
        const char* name;
        std::string field;
        std::string caption;
    };
    // A field that exists gives its display label as the caption; an unknown field leaves the
    // caption unchanged.
    const Case cases[] = {{"field found", "BANKNO", "银行编号"}, {"field missing", "NOSUCH", "挂靠标签"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->SetFocusControl(nullptr);
        label->SetCaption("挂靠标签");
        dbEdit->SetDataField(c.field);
        label->SetFocusControl(dbEdit);
        EXPECT_EQ(label->Caption(), c.caption);
    }

    // Without a data set, or on a control without a data source, the caption stays.
    label->SetFocusControl(nullptr);
    label->SetCaption("选择银行编号");
    source->SetDataSet(nullptr);
    label->SetFocusControl(dbEdit);
    EXPECT_EQ(label->Caption(), "选择银行编号");
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "选择银行编号");
}

TEST_F(LabelTest, OneLabelPerControlOnTheSameSurface) {
    auto* other = Make<TEdit>(form.get(), form.get(), "ed02");
    label->SetFocusControl(edit);
    auto* second = Make<TDBLabel>(form.get(), form.get(), "lbl02");
    second->SetFocusControl(other);
    // Binding a second label to a control that already has one is refused with a message, and that
    // label keeps its earlier control. Rebinding the first label to its own control shows no
    // message.
    second->SetFocusControl(edit);
    EXPECT_EQ(second->FocusControl(), other);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"不能同时有两个 DBLabel 指到同一个 Control."});
    label->SetFocusControl(edit);
    EXPECT_EQ(ShownMessages().size(), 1u);
}

TEST_F(LabelTest, AFreedControlIsForgotten) {
    label->SetFocusControl(edit);
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
    // Writing Gap after the control was freed must not touch it.
    label->SetGap(9);
}

TEST_F(LabelTest, PropertiesArePublishedByName) {
    SetEnumProp(*label, "Pos", "psBottom");
    SetOrdProp(*label, "Gap", 6);
    SetObjectProp(*label, "FocusControl", edit);
    EXPECT_EQ(label->Pos(), psBottom);
    // Writing FocusControl by name places the label below the edit at the written gap of 6.
    EXPECT_EQ(label->Top(), edit->Top() + edit->Height() + 6);
}

// ---- Labelled edits ---------------------------------------------------------------------------------

class LabelledEditTest : public LabelTest {};

TEST_F(LabelledEditTest, TheLabelFollowsTheEditOnItsSide) {
    struct Case {
        TLabelPosition position;
        TPoint expected;
    };
    // The edit is 120 by 21 at (100, 50) and the label 40 by 13, with spacing 4. Left gives x 100
    // - 4 - 40 = 56 at y 50 + (21 - 13) / 2 = 54, right gives 224, above gives y 50 - 4 - 13 = 33
    // and below gives y 50 + 21 + 4 = 75.
    const Case cases[] = {{lpLeft, {56, 54}}, {lpRight, {224, 54}}, {lpAbove, {100, 33}}, {lpBelow, {100, 75}}};
    auto* vxEdit = Make<TVxEdit>(form.get(), form.get(), "edEveryHour");
    TLabel* editLabel = vxEdit->EditLabel();
    ASSERT_NE(editLabel, nullptr);
    EXPECT_EQ(editLabel->Name(), "EditLabel");
    EXPECT_EQ(editLabel->FocusControl(), vxEdit);
    editLabel->SetAutoSize(false);
    editLabel->SetBounds(0, 0, 40, 13);
    vxEdit->SetBounds(100, 50, 120, 21);
    for (const Case& c : cases) {
        vxEdit->SetLabelPosition(c.position);
        EXPECT_EQ((TPoint{editLabel->Left(), editLabel->Top()}), c.expected) << c.position;
    }
    vxEdit->SetLabelPosition(lpLeft);
    // A negative spacing is not taken: it reads back as 4.
    vxEdit->SetLabelSpacing(-3);
    EXPECT_EQ(vxEdit->LabelSpacing(), 4);
    vxEdit->SetLeft(300);
    // Unlike the attached label, this label follows the edit when the edit moves: 300 - 4 - 40 =
    // 256.
    EXPECT_EQ(editLabel->Left(), 256);
}

TEST_F(LabelledEditTest, TheLabelSharesParentEnabledAndVisible) {
    auto* panel = Make<vcltest::TTestPanel>(form.get(), form.get(), "pnEveryHour");
    auto* vxEdit = Make<TVxEdit>(form.get(), panel, "edEveryHour");
    TLabel* editLabel = vxEdit->EditLabel();
    // The label is parented to the edit's parent and follows it on SetParent.
    EXPECT_EQ(editLabel->Parent(), panel);
    vxEdit->SetEnabled(false);
    vxEdit->SetVisible(false);
    EXPECT_FALSE(editLabel->Enabled());
    EXPECT_FALSE(editLabel->Visible());
    vxEdit->SetParent(form.get());
    EXPECT_EQ(editLabel->Parent(), form.get());
}

TEST_F(LabelledEditTest, CaptionIsTheLabelsAndGoesWithIt) {
    auto* vxEdit = Make<TVxEdit>(form.get(), form.get(), "edEveryHour");
    vxEdit->SetText("12");
    // Caption writes the label's caption and leaves the edit's text alone.
    SetStrProp(*vxEdit, "Caption", "每隔");
    EXPECT_EQ(vxEdit->EditLabel()->Caption(), "每隔");
    EXPECT_EQ(GetStrProp(*vxEdit, "Caption"), "每隔");
    EXPECT_EQ(vxEdit->Text(), "12");

    vxEdit->EditLabel()->Free();
    // Once the label is freed the edit forgets it: Caption reads empty, and writing Caption or
    // moving the edit is ignored.
    EXPECT_EQ(vxEdit->EditLabel(), nullptr);
    EXPECT_EQ(vxEdit->Caption(), "");
    vxEdit->SetCaption("小时");
    vxEdit->SetLeft(30);
    EXPECT_EQ(vxEdit->Caption(), "");
}

TEST_F(LabelledEditTest, TheButtonOfALookupEditAsksForTheLookup) {
    auto* btnEdit = Make<TVxBtnDBEdit>(form.get(), form.get(), "edBank");
    TGSpeedButton* button = btnEdit->F2Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "F2Button");
    EXPECT_EQ(button->GlyphIndex(), 8);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->Parent(), form.get());

    btnEdit->SetBounds(100, 50, 120, 21);
    // The square button sits 2 pixels right of the edit: 100 + 120 + 2 = 222. A spacing of 6 moves
    // it to 226.
    EXPECT_EQ(button->BoundsRect(), Bounds(222, 50, 21, 21));
    btnEdit->SetButtonSpacing(6);
    EXPECT_EQ(button->Left(), 226);

    // Without OnDialog, a click sends a lookup request to the form and focuses the edit.
    button->Click();
    EXPECT_EQ(form->Lookups, std::vector<TControl*>{btnEdit});
    EXPECT_TRUE(btnEdit->Focused());

    std::vector<TObject*> dialogs;
    btnEdit->OnDialog = TNotifyEvent(nullptr, "dialog", [&](TObject* sender) { dialogs.push_back(sender); });
    // With OnDialog assigned, the handler receives the edit and no further lookup request reaches
    // the form.
    button->Click();
    EXPECT_EQ(dialogs, std::vector<TObject*>{btnEdit});
    EXPECT_EQ(form->Lookups.size(), 1u);
}

TEST_F(LabelledEditTest, AFreedButtonIsForgotten) {
    auto* btnEdit = Make<TVxBtnDBEdit>(form.get(), form.get(), "edBank");
    btnEdit->SetButtonHint("银行账号信息查询");
    btnEdit->SetGlyphIndex(74);
    EXPECT_EQ(btnEdit->F2Button()->Hint(), "银行账号信息查询");
    EXPECT_EQ(btnEdit->F2Button()->GlyphIndex(), 74);
    // After the button is freed, writing the glyph index or the hint and resizing the edit do
    // nothing. The index reads back as 74, the last value written before, and the hint reads
    // empty.
    btnEdit->F2Button()->Free();
    btnEdit->SetGlyphIndex(9);
    btnEdit->SetButtonHint("x");
    btnEdit->SetBounds(0, 0, 80, 21);
    EXPECT_EQ(btnEdit->GlyphIndex(), 74);
    EXPECT_EQ(btnEdit->ButtonHint(), "");
}

}  // namespace
