// The receivers text written and read by the receivers dialog, its grid
// keys, and editing the receivers modally.

#include "NotifyFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace notifytest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The declaration that every written receivers text must begin with.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// ---- Writing ---------------------------------------------------------------------------------------

TEST_F(NotifyTest, ReceiversAreWrittenInGridOrderWithoutGapsAndOnlyTheAttributesSet) {
    TfrmNotify* dialog = NewDialog();
    // Row 1 fills every cell, including a quote, an ampersand and angle brackets in the name.
    FillRow(dialog, 1, {"U01", "Tom \"T\" & <Co>", "13900001111", "tom@example.com", "1.系统用户", "Y", "N", "Y"});
    // Row 2 has no ID, so it is not written, and row 3 becomes R2.
    FillRow(dialog, 2, {"", "nobody", "555"});
    FillRow(dialog, 3, {"U03", "", "", "", "", "", "Y", "x"});
    // ID and Name are always written; Mob, Mail and Type only when set, and Type keeps just the
    // number ahead of the dot. Msg takes one letter from each of columns 5 to 7: "Y" stays Y and
    // anything else becomes N, so "", "Y" and "x" give NYN.
    EXPECT_EQ(dialog->ReceiversToXml(),
              kDeclaration +
                  "<Root><R1 ID=\"U01\" Name=\"Tom &quot;T&quot; &amp; &lt;Co&gt;\" Mob=\"13900001111\" "
                  "Mail=\"tom@example.com\" Type=\"1\" Msg=\"YNY\"/><R2 ID=\"U03\" Name=\"\" Msg=\"NYN\"/></Root>");
}

TEST_F(NotifyTest, AGridWithoutAnyReceiverIdGivesN) {
    TfrmNotify* dialog = NewDialog();
    // An empty grid and a grid whose rows lack IDs both give a bare "N" with no declaration.
    EXPECT_EQ(dialog->ReceiversToXml(), "N");
    FillRow(dialog, 1, {"", "Tom", "139", "", "1.系统用户", "Y"});
    EXPECT_EQ(dialog->ReceiversToXml(), "N");
}

// ---- Reading ----------------------------------------------------------------------------------------

TEST_F(NotifyTest, WrittenReceiversReadBackIntoConsecutiveRows) {
    TfrmNotify* dialog = NewDialog();
    FillRow(dialog, 1, {"U01", "Tom \"T\" & Co", "139", "t@x.com", "1.系统用户", "Y", "", "Y"});
    FillRow(dialog, 3, {"U03", "张三", "", "", "", "", "Y", ""});
    const std::string text = dialog->ReceiversToXml();
    // The writer is freed before a fresh dialog reads the text, so only the text carries over.
    dialog->Free();

    TfrmNotify* reader = NewDialog();
    reader->LoadReceivers(text);
    // Row 2 was left empty, so the two receivers load into consecutive rows below the header.
    ASSERT_EQ(reader->grReceive->RowCount(), 3);
    EXPECT_THAT(Row(reader, 1), ElementsAre("U01", "Tom \"T\" & Co", "139", "t@x.com", "1.系统用户", "Y", "", "Y"));
    EXPECT_THAT(Row(reader, 2), ElementsAre("U03", "张三", "", "", "", "", "Y", ""));
    // Writing again reproduces the same text.
    EXPECT_EQ(reader->ReceiversToXml(), text);
}

TEST_F(NotifyTest, TheDefaultReceiverShowsItsTypeOnlyWhereTheDialogOffersIt) {
    const std::string text = kDeclaration + "<Root><R1 ID=\"DS\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
    const struct {
        const char* label;
        const char* startup;
        const char* url;
        const char* type;
    } cases[] = {
        {"system users", "", "", ""},
        {"portal without address", "Y", "", ""},
        {"portal", "Y", "http://portal/ws", "5.Portal用户"},
    };
    // The type cell shows the portal type only when startup is "Y" and a URL is set. Otherwise it
    // stays empty, even though the text carries Type 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const vcl::TOwnedPtr<TfrmNotify> dialog(NewDialog(c.startup, c.url));
        dialog->LoadReceivers(text);
        EXPECT_THAT(Row(dialog.get(), 1), ElementsAre("DS", "", "", "", c.type, "Y", "", ""));
    }
}

TEST_F(NotifyTest, TextsWithoutReceiversLoadAsOneEmptyRow) {
    // None of these texts holds R elements. Loading any of them resets the grid to the header plus
    // one empty row, dropping the OLD rows.
    for (const std::string text : {"N", "", "<Root", "not xml at all", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(text);
        const vcl::TOwnedPtr<TfrmNotify> dialog(NewDialog());
        FillRow(dialog.get(), 1, {"OLD", "old"});
        FillRow(dialog.get(), 2, {"OLD2"});
        dialog->LoadReceivers(text);
        ASSERT_EQ(dialog->grReceive->RowCount(), 2);
        EXPECT_THAT(Row(dialog.get(), 1), ElementsAre("", "", "", "", "", "", "", ""));
    }
}

TEST_F(NotifyTest, ReceiversAreReadByTheirNumberAndMissingAttributesLeaveCellsEmpty) {
    TfrmNotify* dialog = NewDialog();
    // R1 fills row 1 and R2 fills row 2, whatever their order in the text. Type 9 leaves the type
    // cell empty, and Msg NNY sets only column 7, since N loads as an empty cell. The grid ends
    // with four rows, the third empty.
    dialog->LoadReceivers("<Root><R2 ID=\"B\" Name=\"b\" Msg=\"NNY\"/><R1 ID=\"A\" Mob=\"1\" Type=\"9\"/>"
                          "<R5 ID=\"E\"/></Root>");
    ASSERT_EQ(dialog->grReceive->RowCount(), 4);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("A", "", "1", "", "", "", "", ""));
    EXPECT_THAT(Row(dialog, 2), ElementsAre("B", "b", "", "", "", "", "", "Y"));
    EXPECT_THAT(Row(dialog, 3), ElementsAre("", "", "", "", "", "", "", ""));
}

// ---- The dialog's set-up ------------------------------------------------------------------------------

TEST_F(NotifyTest, TheTypeColumnOffersOnlyTheTypeOfTheMode) {
    const struct {
        const char* startup;
        const char* url;
        const char* type;
    } cases[] = {{"", "", "1.系统用户"}, {"Y", "", "1.系统用户"}, {"N", "http://p", "1.系统用户"},
                 {"Y", "http://p", "5.Portal用户"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startup) + " " + c.url);
        const vcl::TOwnedPtr<TfrmNotify> dialog(NewDialog(c.startup, c.url));
        const vcl::TStrings* pickList = dialog->grReceive->CellPickList(4, 1);
        ASSERT_NE(pickList, nullptr);
        EXPECT_EQ(pickList->Text(), std::string(c.type) + "\r\n");
        // me01 holds one line in every mode.
        EXPECT_EQ(dialog->me01->Lines()->Count(), 1);
    }
}

TEST_F(NotifyTest, ColumnsEditAsReceiverLookupTypeListAndCheckCells) {
    TfrmNotify* dialog = NewDialog();
    // Column 0 has an ellipsis button, columns 1 to 3 are plain text, column 4 is a pick list, and
    // columns 5 to 7 are check boxes.
    const vcl::TEditStyle styles[] = {vcl::esEllipsis, vcl::esSimple,   vcl::esSimple,   vcl::esSimple,
                                      vcl::esPickList, vcl::esCheckBox, vcl::esCheckBox, vcl::esCheckBox};
    for (int col = 0; col < 8; ++col) EXPECT_EQ(dialog->grReceive->CellEditStyle(col, 1), styles[col]) << col;
}

TEST_F(NotifyTest, HeadersComeFromTheLanguagePackageUnderCellsKeys) {
    // Keys name the column and then the row: Cells30 is column 3 of the header row and Cells70 is
    // column 7. Headers without a key keep their built-in text.
    WritePackage("CHS", "TfrmNotify", R"(<TfrmNotify><Cells30 Msg="电子邮箱"/><Cells70 Msg="Mail"/></TfrmNotify>)");
    TfrmNotify* dialog = NewDialog();
    std::vector<std::string> headers;
    for (int col = 0; col < 8; ++col) headers.push_back(dialog->grReceive->Cells(col, 0));
    EXPECT_THAT(headers, ElementsAre("收件人", "姓名", "手机号码", "电子邮箱", "类型", "消息", "短信", "Mail"));
}

TEST_F(NotifyTest, TheReceiverColumnHintsAtTheLookupWhileTheGridIsEditable) {
    TfrmNotify* dialog = NewDialog();
    // Only the receiver column has a hint.
    EXPECT_EQ(dialog->grReceive->CellHint(0, 1), "[F2]系统用户开窗");
    EXPECT_EQ(dialog->grReceive->CellHint(1, 1), "");
    // Once goEditing is removed, the receiver column loses its hint.
    dialog->grReceive->SetOptions(dialog->grReceive->Options() - vcl::TGridOptions{vcl::goEditing});
    EXPECT_EQ(dialog->grReceive->CellHint(0, 1), "");
}

// ---- Grid keys ----------------------------------------------------------------------------------------

TEST_F(NotifyTest, DownOnTheLastRowAddsAnEmptyRow) {
    TfrmNotify* dialog = ShownDialog();
    FillRow(dialog, 1, {"A"});
    // Down on the last row, row 1 of two, adds row 2 and moves to it.
    vcl::PressKey(*dialog->grReceive, vcl::VK_DOWN);
    EXPECT_EQ(dialog->grReceive->RowCount(), 3);
    EXPECT_EQ(dialog->grReceive->Row(), 2);
    dialog->grReceive->FocusCell(0, 1);
    vcl::PressKey(*dialog->grReceive, vcl::VK_DOWN);
    EXPECT_EQ(dialog->grReceive->RowCount(), 3) << "Down on another row only moves";
    EXPECT_EQ(dialog->grReceive->Row(), 2);
}

TEST_F(NotifyTest, CtrlDeleteDeletesTheCurrentRowAndEmptiesTheLastOne) {
    TfrmNotify* dialog = ShownDialog();
    FillRow(dialog, 1, {"A", "a"});
    FillRow(dialog, 2, {"B", "b"});
    dialog->grReceive->FocusCell(1, 1);
    // Ctrl+Delete removes row 1 and moves B up. With one data row left, a second Ctrl+Delete
    // empties that row instead of removing it, so RowCount stays 2.
    vcl::PressKey(*dialog->grReceive, vcl::VK_DELETE, {vcl::ssCtrl});
    ASSERT_EQ(dialog->grReceive->RowCount(), 2);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("B", "b", "", "", "", "", "", ""));
    vcl::PressKey(*dialog->grReceive, vcl::VK_DELETE, {vcl::ssCtrl});
    ASSERT_EQ(dialog->grReceive->RowCount(), 2);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("", "", "", "", "", "", "", ""));
}

// ---- Editing modally ---------------------------------------------------------------------------------

TEST_F(NotifyTest, OkGivesTheEditedReceiversAndCancelTheTextGiven) {
    const std::string given = kDeclaration + "<Root><R1 ID=\"DS\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
    // The added row leaves Type empty and sets columns 5 to 7 to N, N, Y.
    auto addReceiver = [](vcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmNotify&>(form);
        FillRow(&dialog, 2, {"U02", "李四", "", "", "", "N", "N", "Y"});
    };
    Driver().QueueAction(addReceiver);
    Driver().QueueAction([](vcl::TCustomForm& form) { dynamic_cast<TfrmNotify&>(form).BitBtn1->Click(); });
    // OK writes the text from the grid. The dialog opened without portal settings, so R1 loses its
    // Type 5, and the new row becomes R2 with Msg NNY.
    EXPECT_EQ(EditReceivers(owner, given, "", ""),
              kDeclaration + "<Root><R1 ID=\"DS\" Name=\"\" Msg=\"YNN\"/><R2 ID=\"U02\" Name=\"李四\" Msg=\"NNY\"/></Root>");

    Driver().QueueAction(addReceiver);
    Driver().QueueAction([](vcl::TCustomForm& form) { dynamic_cast<TfrmNotify&>(form).BitBtn2->Click(); });
    // Cancel returns the given text unchanged, even though a row was added.
    EXPECT_EQ(EditReceivers(owner, given, "", ""), given);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].Name, "frmNotify");
    EXPECT_EQ(Shown()[0].Caption, "被通知人");
}

TEST_F(NotifyTest, AReceiverNamedTwiceKeepsTheDialogOpenWithEveryRow) {
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmNotify&>(form);
        FillRow(&dialog, 1, {"U01", "a", "", "", "", "Y"});
        FillRow(&dialog, 2, {"U02", "b"});
        FillRow(&dialog, 3, {"U01", "a again", "139"});
        dialog.BitBtn1->Click();
    });
    // Duplicate IDs make OK show a message, answered here with mrOk, and the dialog stays open for
    // the next queued action.
    Driver().QueueAnswer(vcl::mrOk);  // the message
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmNotify&>(form);
        EXPECT_EQ(dialog.grReceive->Row(), 3) << "the later duplicate is current";
        EXPECT_THAT(Row(&dialog, 3), ElementsAre("U01", "a again", "139", "", "", "", "", ""));
        // Deleting the later duplicate leaves two distinct IDs, so the second OK closes the
        // dialog.
        vcl::PressKey(*dialog.grReceive, vcl::VK_DELETE, {vcl::ssCtrl});
        dialog.BitBtn1->Click();
    });
    EXPECT_EQ(EditReceivers(owner, "", "", ""),
              kDeclaration + "<Root><R1 ID=\"U01\" Name=\"a\" Msg=\"YNN\"/><R2 ID=\"U02\" Name=\"b\" Msg=\"NNN\"/></Root>");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].Kind, vcl::skMessageDialog);
    EXPECT_THAT(Shown()[1].Text, HasSubstr("U01"));
}

TEST_F(NotifyTest, ATextXmlCannotHoldKeepsTheDialogOpen) {
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmNotify&>(form);
        // The control character \x01 in the name cannot be written as XML. OK shows an error and
        // keeps the dialog open with the cell unchanged.
        FillRow(&dialog, 1, {"U01", std::string("a\x01" "b")});
        dialog.BitBtn1->Click();
    });
    Driver().QueueAnswer(vcl::mrOk);  // the message
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmNotify&>(form);
        EXPECT_EQ(dialog.grReceive->Cells(1, 1), std::string("a\x01" "b"));
        dialog.grReceive->SetCells(1, 1, "ab");
        dialog.BitBtn1->Click();
    });
    // "N" loads as one empty row, and the corrected name is written as R1.
    EXPECT_EQ(EditReceivers(owner, "N", "", ""), kDeclaration + "<Root><R1 ID=\"U01\" Name=\"ab\" Msg=\"NNN\"/></Root>");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].DialogType, vcl::mtError);
}

}  // namespace
