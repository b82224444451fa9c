// The client data sets of a program form on a Big5 workstation: labels and
// texts are shown in Big5 while the records keep the stored GB texts.
#include "platform/midas/ClientDataSet.h"
#include "tests/framework/ProgramFormFixture.h"
#include "WorkstationFixture.h"

#include <gtest/gtest.h>

namespace {

using frameworktest::TTestProgramForm;

// A form whose data set has its fields from the start, as a stored form has.
class TDataSetForm : public TTestProgramForm {
public:
    // The data set and its fields are built in the constructor, before CreateDataSet, so NewFormOf
    // already finds them. Every field is owned by the form.
    explicit TDataSetForm(vcl::TComponent* owner) : TTestProgramForm(owner) {
        Data = new midas::TClientDataSet(this);
        Data->SetName("cdsTest");
        Name = AddField("NAME", vcl::ftString, "名称");
        Amount = AddField("AMOUNT", vcl::ftInteger, "金额");
        Code = AddField("CODE", vcl::ftString, "代码");
        // Code gets its own OnGetText, so the test can check that the Big5 display does not
        // replace a handler the program set.
        Code->OnGetText = vcl::TFieldGetTextEvent(this, &TDataSetForm::CodeText);
    }

    // The handler wraps the stored text in angle brackets without converting it, so "币种" displays
    // as "<币种>".
    void CodeText(vcl::TField* field, std::string& text, bool) { text = "<" + field->AsString() + ">"; }

    midas::TClientDataSet* Data;
    vcl::TField* Name;
    vcl::TField* Amount;
    vcl::TField* Code;

private:
    vcl::TField* AddField(const std::string& name, vcl::TFieldType type, const std::string& label) {
        auto* field = new vcl::TField(this);
        field->SetFieldName(name);
        field->SetDataType(type);
        field->SetDisplayLabel(label);
        field->SetDataSet(Data);
        return field;
    }
};

class DataSetTextsTest : public languagetest::WorkstationTest<frameworktest::ProgramFormTest> {};

// On system 950 the display labels are already Big5 once NewFormOf returns. The record keeps the
// GB text in AsString and shows Big5 in DisplayText. A Big5 entry through SetText is stored as GB
// after Post: "銀行帳戶" becomes "银行帐户".
TEST_F(DataSetTextsTest, ABig5WorkstationShowsLabelsAndTextsInBig5AndStoresGb) {
    SetWorkstation(950, "", "");
    auto* form = NewFormOf<TDataSetForm>();
    EXPECT_EQ(form->Name->DisplayLabel(), "名稱");
    EXPECT_EQ(form->Amount->DisplayLabel(), "金額");

    form->Data->CreateDataSet();
    form->Data->AppendRecord({"银行存款", 12, "币种"});
    EXPECT_EQ(form->Name->AsString(), "银行存款");
    EXPECT_EQ(form->Name->DisplayText(), "銀行存款");
    EXPECT_EQ(form->Code->DisplayText(), "<币种>") << "a handler the program set stays";

    form->Data->Edit();
    form->Name->SetText("銀行帳戶");
    form->Data->Post();
    EXPECT_EQ(form->Name->AsString(), "银行帐户");
}

TEST_F(DataSetTextsTest, AGbWorkstationKeepsTextsAsTheyAre) {
    // On system 936, labels and display texts are left exactly as stored.
    SetWorkstation(936, "", "");
    auto* form = NewFormOf<TDataSetForm>();
    EXPECT_EQ(form->Name->DisplayLabel(), "名称");
    form->Data->CreateDataSet();
    form->Data->AppendRecord({"银行存款", 12, "币种"});
    EXPECT_EQ(form->Name->DisplayText(), "银行存款");
}

}  // namespace
