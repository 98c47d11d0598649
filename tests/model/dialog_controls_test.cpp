// The dialog controls as objects: their defaults, named properties, stored records (the
// old combo box styles, the button's modal result), lookup items and their drawing.

#include "drawing_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/addin_registry.h"
#include "engine/model/controls/dialog_controls.h"
#include "engine/model/object_factory.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "model_fixture.h"
#include "platform/gbk_codec.h"

#include <functional>
#include <map>

using namespace nq;

namespace {

class DialogControls : public ModelTest {
protected:
    void SetUp() override
    {
        // The dialog controls are registered after the base setup, so each test finds their nine
        // entries in the add-in registry.
        ModelTest::SetUp();
        registerDialogControls();
    }

    // A control as a template makes it, then saved and read back.
    std::unique_ptr<TnqView> roundTrip(TnqView& control)
    {
        ByteWriter w;
        // The stream version is set to 24 before saving, the same value the combo box test uses
        // when it edits raw record bytes.
        engineState().StreamVersion = 24;
        control.SaveToStream(w);
        // The copy is made through the registry by class name, so it starts from the class's
        // defaults and gains only what the record holds.
        std::unique_ptr<TnqView> read = CreateObject(otAddIn, control.ClassName);
        ByteReader r(w.data());
        read->LoadFromStream(r);
        // atEnd checks that loading consumed every byte that saving wrote.
        EXPECT_TRUE(r.atEnd());
        return read;
    }

    template <class Control> std::unique_ptr<Control> make(const char* className)
    {
        std::unique_ptr<TnqView> view = CreateObject(otAddIn, className);
        // The cast is unchecked, so className must name a class whose factory makes a Control;
        // release hands ownership over so the object is deleted exactly once.
        return std::unique_ptr<Control>(static_cast<Control*>(view.release()));
    }
};

TEST_F(DialogControls, EachClassIsADialogControlWithItsStemSizeAndHint)
{
    struct Expected {
        const char* className;
        const char* stem;
        int32_t width, height; // 0: measured
        const char* bitmap;
        const char* hint;
    };
    const Expected expected[] = {
        {"TnqLabelControl", "Label", 0, 0, "NQ_LABELCONTROL", "放置 Label 控件"},
        {"TnqEditControl", "Edit", 121, 21, "NQ_EDITCONTROL", "放置 Edit 控件"},
        {"TnqMemoControl", "Memo", 185, 89, "NQ_MEMOCONTROL", "放置 Memo 控件"},
        {"TnqButtonControl", "Button", 75, 25, "NQ_BUTTONCONTROL", "放置 Button 控件"},
        {"TnqCheckBoxControl", "CheckBox", 97, 17, "NQ_CHECKBOXCONTROL", "放置 CheckBox 控件"},
        {"TnqRadioButtonControl", "RadioButton", 113, 17, "NQ_RADIOBUTTONCONTROL",
         "放置 RadioButton 控件"},
        {"TnqListBoxControl", "ListBox", 121, 97, "NQ_LISTBOXCONTROL", "放置 ListBox 控件"},
        {"TnqComboBoxControl", "ComboBox", 145, 21, "NQ_COMBOBOXCONTROL", "放置 ComboBox 控件"},
        {"TnqDateEditControl", "DateEdit", 145, 21, "NQ_DATEEDITCONTROL", "放置 DateEdit 控件"},
    };
    // The registry holds exactly these nine classes, so the setup registered nothing else.
    ASSERT_EQ(addInRegistry().entries().size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.className);
        const TnqAddInEntry* entry = addInRegistry().Find(e.className);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Kind, AddInKind::DialogControl);
        EXPECT_EQ(entry->ButtonBitmap, e.bitmap);
        // The expected hint is converted from UTF-8 to GBK before comparing, so the registry holds
        // hints as GBK bytes.
        EXPECT_EQ(entry->ButtonHint, platform::utf8ToGbk(e.hint));
        // Each class is also created, to check the object's own stem, type and face colour.
        std::unique_ptr<TnqView> control = CreateObject(otAddIn, e.className);
        EXPECT_EQ(control->NameStem, e.stem);
        EXPECT_EQ(control->ObjectType, otAddIn);
        EXPECT_EQ(control->FillColor, clBtnFace);
        // The label's measured size is skipped; every other class has its fixed default size
        // compared.
        if (e.width) {
            EXPECT_EQ(control->Width, e.width);
            EXPECT_EQ(control->Height, e.height);
        }
    }
}

TEST_F(DialogControls, NamedPropertiesReachTheValues)
{
    auto edit = make<TnqEditControl>("TnqEditControl");
    // Property names match regardless of case, and a dotted name such as Font.Size reaches the
    // nested font.
    edit->SetProperty("text", Variant("abc"));
    edit->SetProperty("READONLY", Variant(true));
    edit->SetProperty("Font.Size", Variant(12));
    edit->SetProperty("Color", Variant(0x0000FF));
    edit->SetProperty("Enabled", Variant(false));
    EXPECT_EQ(edit->GetProperty("Text").toText(), "abc");
    EXPECT_TRUE(edit->GetProperty("ReadOnly").toBoolean());
    EXPECT_EQ(edit->GetProperty("FONT.SIZE").toInteger(), 12);
    EXPECT_EQ(edit->GetProperty("Color").toInteger(), 0x0000FF);
    EXPECT_FALSE(edit->GetProperty("Enabled").toBoolean());

    auto memo = make<TnqMemoControl>("TnqMemoControl");
    // Text is split on CR LF into Lines, so the count is 2.
    memo->SetProperty("Text", Variant("one\r\ntwo"));
    EXPECT_EQ(memo->GetProperty("Lines.Count").toInteger(), 2);
    // The argument is given as quoted text; the added line is three without quotes, and TEXT then
    // ends every line, the last one included, with CR LF.
    memo->CallMethod("LINES.ADD", Variant("'three'"), {}, {});
    EXPECT_EQ(memo->GetProperty("TEXT").toText(), "one\r\ntwo\r\nthree\r\n");

    auto list = make<TnqListBoxControl>("TnqListBoxControl");
    list->Items = {"a", "b"};
    list->SetProperty("ItemIndex", Variant(1));
    EXPECT_EQ(list->GetProperty("ITEMINDEX").toInteger(), 1);
    list->SetProperty("ItemIndex", Variant(5)); // past the end: nothing chosen
    EXPECT_EQ(list->GetProperty("ItemIndex").toInteger(), -1);
    EXPECT_EQ(list->GetProperty("Items.Count").toInteger(), 2);

    auto date = make<TnqDateEditControl>("TnqDateEditControl");
    // Setting Date keeps only the whole-day part: 45000.75 reads back as 45000.0.
    date->SetProperty("Date", Variant::dateTime(45000.75));
    EXPECT_EQ(date->GetProperty("Date").toDateTime(), 45000.0);
    // DateFormat 1 gives the long form, built from year, month and day with the string table's
    // unit words after each.
    date->SetProperty("DateFormat", Variant(1));
    EXPECT_EQ(date->DateText(), "2023" + text(TextId::LongDateYear) + "3" +
                                    text(TextId::LongDateMonth) + "15" + text(TextId::LongDateDay));
}

TEST_F(DialogControls, AButtonsModalResultDecidesEnterAndEsc)
{
    auto button = make<TnqButtonControl>("TnqButtonControl");
    struct Case {
        int32_t result;
        bool cancel, isDefault;
    };
    // Modal result 2 makes the button the Cancel button, 1 makes it the Default button, and 0
    // makes it neither.
    for (const Case c : {Case{2, true, false}, Case{1, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.result);
        button->SetProperty("ModalResult", Variant(c.result));
        EXPECT_EQ(button->GetProperty("Cancel").toBoolean(), c.cancel);
        EXPECT_EQ(button->GetProperty("Default").toBoolean(), c.isDefault);
        // Only the modal result is stored; the rest follows from it on reading.
        button->Cancel = !c.cancel;
        auto read = roundTrip(*button);
        auto& b = static_cast<TnqButtonControl&>(*read);
        EXPECT_EQ(b.ModalResult, c.result);
        EXPECT_EQ(b.Cancel, c.cancel);
        EXPECT_EQ(b.Default, c.isDefault);
    }
}

TEST_F(DialogControls, RecordsKeepEveryStoredValue)
{
    auto label = make<TnqLabelControl>("TnqLabelControl");
    label->Caption = "Hi";
    label->Alignment = taCenter;
    label->WordWrap = true;
    label->AutoSize = false;
    label->Font.Name = "Arial";
    label->Color = 0x123456;
    label->Enabled = false;
    auto readLabel = roundTrip(*label);
    // The read copy is cast back to the concrete class to reach fields the base view lacks.
    auto& l = static_cast<TnqLabelControl&>(*readLabel);
    EXPECT_EQ(l.Caption, "Hi");
    EXPECT_EQ(l.Alignment, taCenter);
    EXPECT_TRUE(l.WordWrap);
    EXPECT_FALSE(l.AutoSize);
    EXPECT_EQ(l.Font.Name, "Arial");
    EXPECT_EQ(l.Color, 0x123456);
    EXPECT_FALSE(l.Enabled);

    auto check = make<TnqRadioButtonControl>("TnqRadioButtonControl");
    check->Caption = "Yes";
    check->Checked = true;
    check->Alignment = taLeftJustify;
    auto readCheck = roundTrip(*check);
    auto& c = static_cast<TnqRadioButtonControl&>(*readCheck);
    EXPECT_EQ(c.Caption, "Yes");
    EXPECT_TRUE(c.Checked);
    EXPECT_EQ(c.Alignment, taLeftJustify);

    auto memo = make<TnqMemoControl>("TnqMemoControl");
    memo->Lines = {"a", "b"};
    memo->ReadOnly = true;
    auto readMemo = roundTrip(*memo);
    EXPECT_EQ(static_cast<TnqMemoControl&>(*readMemo).Lines, (StringList{"a", "b"}));
    EXPECT_TRUE(static_cast<TnqMemoControl&>(*readMemo).ReadOnly);

    auto date = make<TnqDateEditControl>("TnqDateEditControl");
    date->Date = 1000;
    date->DateFormat = dfLong;
    auto readDate = roundTrip(*date);
    auto& d = static_cast<TnqDateEditControl&>(*readDate);
    EXPECT_EQ(d.DateFormat, dfLong);
    EXPECT_NE(d.Date, 1000.0); // the date is not stored: a new picker shows today
}

TEST_F(DialogControls, ComboBoxStylesOfOldRecordsMoveUpByOne)
{
    auto combo = make<TnqComboBoxControl>("TnqComboBoxControl");
    combo->Items = {"x", "y"};
    combo->Style = csLookup;
    ByteWriter w;
    engineState().StreamVersion = 24;
    // At stream version 24 the combo box writes record version 2.1, whose style byte is read as
    // written.
    combo->SaveToStream(w);
    EXPECT_EQ(combo->RecordVersionMinor, 1); // record version 2.1

    // The same record as a version 2.0 writer made it, with each old style byte.
    std::string bytes = w.take();
    // Writing the name alone measures its encoded length, which gives the offset of the minor
    // version byte in the full record.
    ByteWriter name;
    name.writeString(combo->Name);
    const size_t minorAt = name.data().size() + 1; // after the name and the major
    ASSERT_EQ(bytes[minorAt], 1);
    // Zeroing the minor byte makes the same bytes read as a 2.0 record.
    bytes[minorAt] = 0;
    struct Case {
        uint8_t stored, read;
    };
    // Old style bytes 0, 1 and 2 read as csDropDown, csDropDownList and csLookup.
    for (const Case c : {Case{0, csDropDown}, Case{1, csDropDownList}, Case{2, csLookup}}) {
        // The style is the record's last byte, so each pass changes only that byte, and the items
        // stored before it read back unchanged.
        bytes.back() = char(c.stored);
        auto read = make<TnqComboBoxControl>("TnqComboBoxControl");
        ByteReader r(bytes);
        read->LoadFromStream(r);
        EXPECT_EQ(read->Style, c.read) << int(c.stored);
        EXPECT_EQ(read->Items, (StringList{"x", "y"}));
    }
    // A 2.1 record keeps its style as written.
    bytes[minorAt] = 1;
    // csDropDownList is written unchanged to check that a 2.1 record's style is not shifted.
    bytes.back() = char(csDropDownList);
    auto read = make<TnqComboBoxControl>("TnqComboBoxControl");
    ByteReader r(bytes);
    read->LoadFromStream(r);
    EXPECT_EQ(read->Style, csDropDownList);
}

TEST_F(DialogControls, LookupItemsShowTheirTextAndReadTheirValueTrimmed)
{
    struct Case {
        const char* item;
        const char* display;
        const char* value;
    };
    // Each item is display text, a semicolon, then a value. The display keeps its spaces ("North
    // ") while the value is trimmed ("N01"). With no semicolon, both parts are the whole item.
    // Only the first semicolon splits, so "b;c" stays the value. A leading semicolon gives an
    // empty display.
    const Case cases[] = {
        {"North ; N01 ", "North ", "N01"},
        {"Plain", "Plain", "Plain"},
        {"a;b;c", "a", "b;c"},
        {";only value", "", "only value"},
    };
    auto combo = make<TnqComboBoxControl>("TnqComboBoxControl");
    // Lookup style is the one in which Text returns the value part of the chosen item.
    combo->SetProperty("Style", Variant(csLookup));
    for (const Case& c : cases)
        combo->Items.push_back(c.item);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].item);
        combo->SetProperty("ItemIndex", Variant(int(i)));
        EXPECT_EQ(combo->DisplayText(), cases[i].display);
        EXPECT_EQ(combo->GetProperty("Text").toText(), cases[i].value);
    }
    // At most 255 characters of value.
    EXPECT_EQ(LookupValue("x;" + std::string(300, 'v')).size(), 255u);

    // The same item in the other styles reads whole.
    combo->SetProperty("ItemIndex", Variant(0));
    // In drop-down-list style, Text returns the whole item, with its spaces and semicolon.
    combo->SetProperty("Style", Variant(csDropDownList));
    EXPECT_EQ(combo->GetProperty("Text").toText(), "North ; N01 ");
    // Text chooses by display text or value in lookup style.
    combo->SetProperty("Style", Variant(csLookup));
    // In lookup style, setting Text finds the item by value (N01 selects item 0) or by display
    // text (a selects item 2); no match sets -1, and Text then reads empty.
    combo->SetProperty("Text", Variant("N01"));
    EXPECT_EQ(combo->ItemIndex, 0);
    combo->SetProperty("Text", Variant("a"));
    EXPECT_EQ(combo->ItemIndex, 2);
    combo->SetProperty("Text", Variant("none"));
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_EQ(combo->GetProperty("Text").toText(), "");
}

TEST_F(DialogControls, ANewControlsTextFollowsItsNameUntilChanged)
{
    auto button = make<TnqButtonControl>("TnqButtonControl");
    // Renaming a new button carries the name into its caption.
    button->SetProperty("Name", Variant("Button1"));
    EXPECT_EQ(button->Caption, "Button1");
    button->SetProperty("Name", Variant("Button2"));
    EXPECT_EQ(button->Caption, "Button2");
    // Once the caption is set directly, later renames leave it alone.
    button->SetProperty("Caption", Variant("OK"));
    button->SetProperty("Name", Variant("Button3"));
    EXPECT_EQ(button->Caption, "OK");

    // Made by the report, as the designer inserts them: named and showing their names.
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    // On a dialog page, each control is named from its stem plus 1 as the first of its kind, and
    // its caption or text shows that name.
    page.PageKind = ptDialog;
    struct Case {
        const char* className;
        std::function<std::string(TnqView&)> text;
        const char* shown;
    };
    const Case cases[] = {
        {"TnqButtonControl", [](TnqView& v) { return static_cast<TnqButtonControl&>(v).Caption; },
         "Button1"},
        {"TnqEditControl", [](TnqView& v) { return static_cast<TnqEditControl&>(v).Text; },
         "Edit1"},
        {"TnqLabelControl", [](TnqView& v) { return static_cast<TnqLabelControl&>(v).Caption; },
         "Label1"},
        {"TnqCheckBoxControl",
         [](TnqView& v) { return static_cast<TnqCheckBoxControl&>(v).Caption; }, "CheckBox1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        TnqView* made = report.CreateObject(page, otAddIn, c.className);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name, c.shown);
        EXPECT_EQ(c.text(*made), c.shown);
    }
}

TEST_F(DialogControls, CheckingARadioButtonClearsTheOthersOfItsPage)
{
    TnqPage page;
    page.PageKind = ptDialog;
    auto& a = static_cast<TnqRadioButtonControl&>(
        page.AddObject(CreateObject(otAddIn, "TnqRadioButtonControl")));
    auto& b = static_cast<TnqRadioButtonControl&>(
        page.AddObject(CreateObject(otAddIn, "TnqRadioButtonControl")));
    // ActivePage is pointed at the page holding both buttons before either one is checked.
    engineState().ActivePage = &page;
    a.SetProperty("Checked", Variant(true));
    // Checking b clears a, since both sit on the same dialog page.
    b.SetProperty("Checked", Variant(true));
    EXPECT_FALSE(a.Checked);
    EXPECT_TRUE(b.Checked);
}

using ControlDrawing = DrawingTest;

TEST_F(ControlDrawing, PaintControlImageDrawsTheControlAtItsPlace)
{
    // The dialog controls are registered here because this fixture is DrawingTest rather than
    // DialogControls.
    registerDialogControls();
    struct Case {
        const char* className;
        const char* property;
        const char* value;
        std::string shown;
    };
    const Case cases[] = {
        {"TnqEditControl", "Text", "typed", "typed"},
        {"TnqButtonControl", "Caption", "OK", "OK"},
        {"TnqCheckBoxControl", "Caption", "Agree", "Agree"},
        {"TnqComboBoxControl", "Items", "North;N01", ""}, // nothing chosen yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // A fresh recording canvas for each case limits the recorded fills and text outs to that
        // one control.
        canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
        std::unique_ptr<TnqView> control = CreateObject(otAddIn, c.className);
        control->Left = 10;
        control->Top = 20;
        // Items accepts its value as text; with nothing chosen, the combo box draws no text.
        control->SetProperty(c.property, Variant(c.value));
        control->Draw(*canvas);
        const auto fills = recorded<platform::recorded::FillRect>();
        ASSERT_FALSE(fills.empty());
        // The face fills the object's rectangle first.
        EXPECT_EQ(fills.front().rect,
                  (platform::Rect{10, 20, 10 + control->Width, 20 + control->Height}));
        std::string texts;
        // Every text out starts inside the control's horizontal span, so text is placed relative
        // to Left rather than the canvas origin.
        for (const auto& t : recorded<platform::recorded::TextOut>()) {
            texts += t.text;
            EXPECT_GE(t.position.x, 10);
            EXPECT_LT(t.position.x, 10 + control->Width);
        }
        EXPECT_EQ(texts, c.shown);
    }
    // A lookup combo box shows the display text of its choice.
    canvas = std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});
    std::unique_ptr<TnqView> combo = CreateObject(otAddIn, "TnqComboBoxControl");
    combo->SetProperty("Items", Variant("North;N01"));
    combo->SetProperty("Style", Variant(int(csLookup)));
    // With lookup style and item 0 chosen, exactly one text out shows the display part, North, and
    // not the value N01.
    combo->SetProperty("ItemIndex", Variant(0));
    combo->Draw(*canvas);
    ASSERT_EQ(recorded<platform::recorded::TextOut>().size(), 1u);
    EXPECT_EQ(recorded<platform::recorded::TextOut>()[0].text, "North");
}

} // namespace
