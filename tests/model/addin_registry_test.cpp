/*
 * Checks the add-in registry that CreateObject consults for otAddIn objects. Each entry pairs an
 * exact class name with a factory, a button bitmap, a hint and a kind, and the first entry
 * registered under a name wins. A name that is not found raises ClassNotFoundError and is appended
 * to the engine state's missing-class record. The add-in table and the function library table each
 * stop at 32 distinct names. A non-visual control is also checked to pass its Name on to the
 * platform component it wraps.
 */
#include "engine/model/addin_registry.h"
#include "engine/model/control.h"
#include "engine/model/function_library_registry.h"
#include "engine/model/memo_view.h"
#include "engine/model/object_factory.h"
#include "engine/model/report.h"
#include "model_fixture.h"

using namespace nq;

namespace {

// A minimal control that draws nothing and sets only NameStem.
class TestControl : public TnqControl {
public:
    TestControl() { NameStem = "TestControl"; }
    void Draw(platform::Canvas&) override {}
};

// Builds a dialog-control entry whose factory makes a TestControl; the hint parameter lets tests
// tell duplicate registrations apart.
TnqAddInEntry controlEntry(std::string className, std::string hint = "hint")
{
    return {std::move(className), [] { return std::make_unique<TestControl>(); }, "NQ_TEST",
            std::move(hint), AddInKind::DialogControl};
}

} // namespace

using AddIns = ModelTest;

TEST_F(AddIns, RegisteredClassesCreateObjectsOfTypeTen)
{
    addInRegistry().Register({"TnqPlainText", [] { return std::make_unique<TnqMemoView>(); }, "",
                              "", AddInKind::ReportObject});
    addInRegistry().Register(controlEntry("TnqTestControl"));

    std::unique_ptr<TnqView> text = CreateObject(otAddIn, "TnqPlainText");
    ASSERT_NE(text, nullptr);
    // The created object reports otAddIn even though its factory makes a plain TnqMemoView.
    EXPECT_EQ(text->ObjectType, otAddIn);
    EXPECT_NE(dynamic_cast<TnqMemoView*>(text.get()), nullptr);

    std::unique_ptr<TnqView> control = CreateObject(otAddIn, "TnqTestControl");
    ASSERT_NE(dynamic_cast<TestControl*>(control.get()), nullptr);
    // An object from a dialog-control entry has the clBtnFace fill, which TestControl does not set
    // itself.
    EXPECT_EQ(control->FillColor, clBtnFace);
    EXPECT_FALSE(engineState().MissingClasses);
}

TEST_F(AddIns, ClassNamesAreComparedExactly)
{
    addInRegistry().Register(controlEntry("TnqTestControl"));
    EXPECT_NE(addInRegistry().Find("TnqTestControl"), nullptr);
    EXPECT_EQ(addInRegistry().Find("TNQTESTCONTROL"), nullptr);
    // Lookup is case-sensitive, so a differently cased name fails as an unknown class.
    EXPECT_THROW(CreateObject(otAddIn, "tnqtestcontrol"), ClassNotFoundError);
}

TEST_F(AddIns, UnregisteredClassIsRecordedAndFails)
{
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    EXPECT_THROW(report.CreateObject(page, otAddIn, "TnqRichView"), ClassNotFoundError);
    EXPECT_THROW(CreateObject(otAddIn, "TnqDBLookupControl"), ClassNotFoundError);
    EXPECT_TRUE(engineState().MissingClasses);
    // Each missing name is appended with a trailing carriage return, in call order, from both the
    // report's CreateObject and the free CreateObject.
    EXPECT_EQ(engineState().MissingClassesText, "TnqRichView\rTnqDBLookupControl\r");
    // The failed creation through the report adds nothing to the page.
    EXPECT_TRUE(page.Objects.empty());
}

TEST_F(AddIns, RegisteringAClassTwiceKeepsTheFirstEntry)
{
    addInRegistry().Register(controlEntry("TnqTestControl", "first"));
    addInRegistry().Register(controlEntry("TnqTestControl", "second"));
    ASSERT_EQ(addInRegistry().entries().size(), 1u);
    EXPECT_EQ(addInRegistry().entries()[0].ButtonHint, "first");
}

TEST_F(AddIns, TheTableHoldsThirtyTwoClasses)
{
    for (int i = 0; i < 32; ++i)
        addInRegistry().Register(controlEntry("Class" + std::to_string(i)));
    // Class0 to Class31 fill the table. Re-registering Class0 is a duplicate and is ignored
    // without error even when the table is full, while a new 33rd name throws.
    addInRegistry().Register(controlEntry("Class0"));
    EXPECT_THROW(addInRegistry().Register(controlEntry("Class32")), Error);
    EXPECT_EQ(addInRegistry().entries().size(), 32u);
}

TEST_F(AddIns, AFactoryThatMakesNothingFails)
{
    addInRegistry().Register(
        {"TnqBroken", [] { return std::unique_ptr<TnqView>(); }, "", "", AddInKind::ReportObject});
    // A factory that returns an empty pointer raises Error rather than yielding a null object.
    EXPECT_THROW(CreateObject(otAddIn, "TnqBroken"), Error);
}

TEST_F(AddIns, FunctionLibrariesAreListedOncePerClass)
{
    TnqFunctionLibraryRegistry& libraries = functionLibraryRegistry();
    libraries.Register({"TnqStdFunctionLibrary", nullptr});
    libraries.Register({"TMyFunctionLibrary", nullptr});
    // The repeated standard library is dropped, and the order of first registration is kept.
    libraries.Register({"TnqStdFunctionLibrary", nullptr});
    ASSERT_EQ(libraries.entries().size(), 2u);
    EXPECT_EQ(libraries.entries()[0].ClassName, "TnqStdFunctionLibrary");
    EXPECT_EQ(libraries.entries()[1].ClassName, "TMyFunctionLibrary");
    // Thirty more names bring the count to 32, so the next distinct name throws.
    for (int i = 2; i < 32; ++i)
        libraries.Register({"Library" + std::to_string(i), nullptr});
    EXPECT_THROW(libraries.Register({"OneTooMany", nullptr}), Error);
}

TEST_F(AddIns, NonVisualControlRenamesItsComponent)
{
    class Query : public TnqNonVisualControl {
    public:
        void Draw(platform::Canvas&) override {}
    } control;
    platform::Component underlying(nullptr, "old");
    control.Component = &underlying;
    // The lowercase property name still reaches Name, and the new name is passed on to the wrapped
    // component.
    control.SetProperty("name", Variant("Query1"));
    EXPECT_EQ(control.Name, "Query1");
    EXPECT_EQ(underlying.name(), "Query1");
}
