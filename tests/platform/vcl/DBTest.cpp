/*
 * Tests an in-memory client dataset, plus a data-aware edit bound to one of its fields. DBTest
 * builds five field definitions, creates the dataset and appends three records, the second with a
 * null RUNS. Later tests rely on that exact order: "month end", "Alpha", "beta". The dataset is
 * owned by a plain TComponent, so resetting the owner in TearDown frees it. DBEditTest adds a form
 * holding a TDataSource, a TDBEdit bound to NCONDITION and a plain TEdit that can take focus away,
 * and it starts on the first record.
 */
#include "platform/vcl/DB.h"
#include "platform/vcl/DBCtrls.h"

#include "VclTestSupport.h"

using namespace vcl;
using rtl::Variant;
using vcltest::Make;

namespace {

// A scheme table in memory: name, creator, program, creation date.
class DBTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        data = new TCustomClientDataSet(owner.get());
        data->SetName("ClientDataSet1");
        // Only NCONDITION is created with the extra true argument; the Post test later shows that
        // it is required.
        data->FieldDefs().Add("NCONDITION", ftString, 20, true);
        data->FieldDefs().Add("CREATOR", ftString, 10);
        data->FieldDefs().Add("PROGRAMME", ftString, 10);
        data->FieldDefs().Add("CREATE_DATE", ftString, 8);
        data->FieldDefs().Add("RUNS", ftInteger);
        data->CreateDataSet();
        data->AppendRecord({"month end", "u01", "TRQB58", "20240501", 3});
        // Leaves RUNS null on the second record, which is read later as IsNull and as an empty
        // string.
        data->AppendRecord({"Alpha", "u02", "TRQB58", "20240415", Variant::Null()});
        data->AppendRecord({"beta", "u01", "TRQB58", "20240320", 1});
    }
    void TearDown() override {
        owner.reset();
        VclTest::TearDown();
    }
    // Walks from First until Eof, collecting NCONDITION. It leaves the cursor past the last
    // record, so Eof is true and RecNo is 3 afterwards.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (data->First(); !data->Eof(); data->Next()) names.push_back(data->FieldByName("NCONDITION")->AsString());
        return names;
    }

    std::unique_ptr<TComponent> owner;
    // Not owned by the test; it is freed through owner.
    TCustomClientDataSet* data = nullptr;
};

TEST_F(DBTest, FirstNextEofWalkTheRecordsAndFieldsConvert) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"month end", "Alpha", "beta"}));
    EXPECT_TRUE(data->Eof());
    EXPECT_EQ(data->RecNo(), 3);
    data->First();
    EXPECT_TRUE(data->Bof());
    // Field lookup ignores case: "runs" finds RUNS.
    EXPECT_EQ(data->FieldByName("runs")->AsInteger(), 3);
    data->Next();
    EXPECT_TRUE(data->FieldByName("RUNS")->IsNull());
    EXPECT_EQ(data->FieldByName("RUNS")->AsString(), "");
    EXPECT_EQ(data->RecordCount(), 3);
    // From record 2 of 3, only one step forward is possible, and MoveBy returns that count rather
    // than 5.
    EXPECT_EQ(data->MoveBy(5), 1);
    // Asking for an unknown field by name throws with FieldByName but returns null with FindField.
    EXPECT_THROW(data->FieldByName("MISSING"), EDatabaseError);
    EXPECT_EQ(data->FindField("MISSING"), nullptr);
}

TEST_F(DBTest, DisplayLabelsAndTextHandlers) {
    TField* name = data->FieldByName("NCONDITION");
    EXPECT_EQ(name->DisplayLabel(), "NCONDITION");
    name->SetDisplayLabel("方案名称");
    EXPECT_EQ(name->DisplayName(), "方案名称");

    TField* date = data->FieldByName("CREATE_DATE");
    // With the display flag set, the stored yyyymmdd text is split into parts: "20240501" becomes
    // "2024/05/01". Text() passes false and gets the stored value back.
    date->OnGetText = TFieldGetTextEvent(date, "show", [](TField* field, std::string& text, bool display) {
        const std::string stored = field->AsString();
        text = display ? stored.substr(0, 4) + "/" + stored.substr(4, 2) + "/" + stored.substr(6, 2) : stored;
    });
    // Removes every slash, so "2024/06/30" is stored as "20240630". It writes through SetAsString,
    // so the dataset must already be in edit.
    date->OnSetText = TFieldSetTextEvent(date, "store", [](TField* field, const std::string& text) {
        std::string digits;
        for (char c : text) {
            if (c != '/') digits += c;
        }
        field->SetAsString(digits);
    });
    data->First();
    EXPECT_EQ(date->DisplayText(), "2024/05/01");
    EXPECT_EQ(date->Text(), "20240501");
    data->Edit();
    date->SetText("2024/06/30");
    data->Post();
    EXPECT_EQ(date->AsString(), "20240630");
}

TEST_F(DBTest, WritingNeedsEditingAndPostChecksRequiredFields) {
    data->First();
    TField* runs = data->FieldByName("RUNS");
    // Writing in browse state throws; Edit must come first.
    EXPECT_THROW(runs->SetAsInteger(9), EDatabaseError);
    data->Edit();
    runs->SetAsString("9");
    EXPECT_TRUE(data->Modified());
    // Cancel throws away the pending "9" and RUNS reads 3 again.
    data->Cancel();
    EXPECT_EQ(runs->AsInteger(), 3);
    data->Edit();
    // "nine" cannot be turned into an integer, so the conversion error is raised instead of a
    // database error.
    EXPECT_THROW(runs->SetAsString("nine"), rtl::EConvertError);
    data->Cancel();

    data->Append();
    EXPECT_EQ(data->State(), dsInsert);
    data->FieldByName("CREATOR")->SetAsString("u09");
    // The insert stays pending after the failed Post, so setting NCONDITION next completes the
    // same record.
    EXPECT_THROW(data->Post(), EDatabaseError) << "NCONDITION is required";
    data->FieldByName("NCONDITION")->SetAsString("new");
    data->Next();
    EXPECT_EQ(data->State(), dsBrowse) << "moving posts the pending record";
    EXPECT_EQ(data->RecordCount(), 4);
    // Last is the appended "new" record. Deleting it leaves the cursor on "beta", now the last
    // record.
    data->Last();
    data->Delete();
    EXPECT_EQ(data->RecordCount(), 3);
    EXPECT_EQ(data->FieldByName("NCONDITION")->AsString(), "beta");
}

TEST_F(DBTest, LocateAndIndexedFindKey) {
    EXPECT_TRUE(data->Locate("NCONDITION;CREATOR", {"ALPHA", "u02"}, {loCaseInsensitive}));
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_FALSE(data->Locate("NCONDITION", {"ALPHA"}));
    EXPECT_EQ(data->RecNo(), 2) << "a failed search does not move";
    // A partial key matches a prefix, so "mon" finds "month end".
    EXPECT_TRUE(data->Locate("NCONDITION", {"mon"}, {loPartialKey}));
    EXPECT_EQ(data->RecNo(), 1);

    // With the index set, First/Next walk in index order rather than in the order of appending.
    data->SetIndexFieldNames("NCONDITION;CREATOR;PROGRAMME");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta", "month end"}));
    EXPECT_TRUE(data->FindKey({"beta", "u01", "TRQB58"}));
    EXPECT_EQ(data->RecNo(), 2);
    // Under the index, the appended record is placed by its key, not at the end. The cursor stays
    // on it, at RecNo 1.
    data->AppendRecord({"Aardvark", "u01", "TRQB58", "20240101", 0});
    EXPECT_EQ(data->FieldByName("NCONDITION")->AsString(), "Aardvark");
    EXPECT_EQ(data->RecNo(), 1) << "the posted record takes its place in the index";
}

TEST_F(DBTest, DataPacketsRoundTripAndClosingDropsTheRecords) {
    // The packet is a snapshot of the records. After Close, Open has nothing to load and throws,
    // while SetData reopens the dataset with the three records.
    const Variant packet = data->Data();
    data->Close();
    EXPECT_THROW(data->Open(), EDatabaseError);
    data->SetData(packet);
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->RecordCount(), 3);
    EXPECT_EQ(data->FieldValues("CREATOR").AsString(), "u01");
    data->EmptyDataSet();
    EXPECT_TRUE(data->IsEmpty());
    EXPECT_TRUE(data->Eof());
}

TEST_F(DBTest, PersistentFieldsStayAndFreedFieldsLeave) {
    data->Close();
    // A field attached before SetData is persistent, so only it is created: one field instead of
    // five. It keeps its label, and its name cannot change while the dataset is active.
    auto* name = new TField(owner.get());
    name->SetFieldName("NCONDITION");
    name->SetDisplayLabel("Scheme");
    name->SetDataSet(data);
    data->SetData(Variant::ArrayOf({Variant::ArrayOf({"kept", "u01", "P", "20240101", 1})}));
    EXPECT_EQ(data->FieldCount(), 1) << "only the persistent field";
    EXPECT_EQ(data->FieldByName("NCONDITION")->DisplayLabel(), "Scheme");
    EXPECT_THROW(name->SetFieldName("OTHER"), EDatabaseError);
    // Freeing the field also removes it from the dataset, so the count drops to 0.
    name->Free();
    EXPECT_EQ(data->FieldCount(), 0);

    auto* wrong = new TField(owner.get());
    wrong->SetFieldName("NOT_THERE");
    data->Close();
    wrong->SetDataSet(data);
    // A persistent field names a column the packet does not have, so SetData throws and leaves the
    // dataset closed.
    EXPECT_THROW(data->SetData(Variant::ArrayOf(std::vector<Variant>{})), EDatabaseError);
    EXPECT_FALSE(data->Active());
}

TEST_F(DBTest, DisabledControlsHearOfChangesOnceAtTheEnd) {
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(data);
    int changes = 0;
    source->OnDataChange = TDataChangeEvent(source, "count", [&changes](TObject*, TField*) { ++changes; });
    // While controls are disabled, neither walking the records nor appending reaches OnDataChange.
    // EnableControls then sends exactly one notification.
    data->DisableControls();
    Names();
    data->AppendRecord({"x", "u", "p", "d", 0});
    EXPECT_EQ(changes, 0);
    data->EnableControls();
    EXPECT_EQ(changes, 1);
    // Freeing the dataset clears the source's link to it. The source itself is freed later by
    // owner.
    data->Free();
    EXPECT_EQ(source->DataSet(), nullptr) << "freeing the dataset clears the link";
}

// ---- Data-aware edit --------------------------------------------------------------------------------

class DBEditTest : public DBTest {
protected:
    void SetUp() override {
        DBTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        source = new TDataSource(form);
        source->SetName("dsScheme");
        source->SetDataSet(data);
        edit = Make<TDBEdit>(form, form, "edName");
        edit->SetDataSource(source);
        edit->SetDataField("NCONDITION");
        other = Make<TEdit>(form, form, "edOther");
        // Puts the cursor on "month end", which every DBEditTest expects to see first.
        data->First();
    }
    void TearDown() override {
        // The form, with the source and edit it owns, is freed before the base TearDown frees the
        // dataset.
        form->Free();
        DBTest::TearDown();
    }
    TForm* form = nullptr;
    TDataSource* source = nullptr;
    TDBEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(DBEditTest, TheEditShowsTheCurrentRecordsField) {
    EXPECT_EQ(edit->Text(), "month end");
    data->Next();
    EXPECT_EQ(edit->Text(), "Alpha");
    EXPECT_EQ(edit->Field(), data->FieldByName("NCONDITION"));
    data->Close();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Field(), nullptr);
}

TEST_F(DBEditTest, TypingEditsTheRecordAndLeavingHandsTheTextToTheField) {
    form->Show();
    edit->SetFocus();
    // Typing puts the dataset into edit, but the text stays in the edit until focus leaves it.
    TypeText(*form, "renamed");
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(data->FieldByName("NCONDITION")->AsString(), "month end") << "not yet handed over";
    other->SetFocus();
    EXPECT_EQ(data->FieldByName("NCONDITION")->AsString(), "renamed");
    data->Post();
    data->Next();
    // Moving away and back re-reads the record, so the edit shows the posted value.
    data->Prior();
    EXPECT_EQ(edit->Text(), "renamed");
}

TEST_F(DBEditTest, PostingTakesTheTextOfTheFocusedEditAndEscapeUndoesIt) {
    form->Show();
    edit->SetFocus();
    TypeText(*form, "typed");
    // Escape restores the field's current value into the edit. Post then takes the text of the
    // still-focused edit without any focus change.
    PressKey(*form, VK_ESCAPE);
    EXPECT_EQ(edit->Text(), "month end");
    TypeText(*form, "posted");
    data->Post();
    EXPECT_EQ(data->FieldByName("NCONDITION")->AsString(), "posted");
}

TEST_F(DBEditTest, ReadOnlyOrWithoutAutoEditTypingIsRefused) {
    form->Show();
    edit->SetFocus();
    edit->SetReadOnly(true);
    TypeText(*form, "x");
    EXPECT_EQ(edit->Text(), "month end");
    edit->SetReadOnly(false);
    // Without AutoEdit the browse-state dataset is not put into edit, so typing is refused just as
    // with ReadOnly.
    source->SetAutoEdit(false);
    TypeText(*form, "x");
    EXPECT_EQ(edit->Text(), "month end");
    EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(DBEditTest, TheBoundFieldsDisplayLabelIsReachedThroughPublishedProperties) {
    data->FieldByName("NCONDITION")->SetDisplayLabel("方案名称");
    // Follows DataSource, then DataSet, then DataField through the published properties only, and
    // reaches the label set on the field.
    auto* boundSource = dynamic_cast<TDataSource*>(GetObjectProp(*edit, "DataSource"));
    ASSERT_EQ(boundSource, source);
    auto* boundData = dynamic_cast<TDataSet*>(GetObjectProp(*boundSource, "DataSet"));
    ASSERT_EQ(boundData, data);
    EXPECT_EQ(boundData->FieldByName(GetPropText(*edit, "DataField"))->DisplayLabel(), "方案名称");
}

TEST_F(DBEditTest, FreeingTheDataSourceUnbindsTheEdit) {
    // Freeing the source clears the edit's link, its field and its text.
    source->Free();
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->Text(), "");
}

}  // namespace
