/*
 * Tests the component tree: a Form owns the Components made with it as owner and finds them by
 * name without regard to case. findComponentByPath resolves dotted names through an owner's
 * components or the global forms. watch() has notifyRemoved tell one component of another's
 * deletion.
 */
#include "platform/components.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class Watcher : public Component {
public:
    using Component::Component;
    std::vector<std::string> removed;

protected:
    // Records each name it is told of, so the test can check which removals reached it and in what
    // order.
    void notifyRemoved(Component* c) override { removed.push_back(c->name()); }
};

} // namespace

TEST(Components, OwnerFindsAndFreesWhatItOwns)
{
    Form form("fm_Print");
    auto* a = new Component(&form, "cds_ChgBody");
    new Component(&form, "nqReport1");
    EXPECT_EQ(form.findComponent("CDS_CHGBODY"), a);
    EXPECT_EQ(form.findComponent("missing"), nullptr);
    delete a;
    // Deleting a directly drops it from the form's list, leaving only nqReport1.
    EXPECT_EQ(form.components().size(), 1u);
}

TEST(Components, PathsReachGlobalFormsAndTheirComponents)
{
    Form form("DataModule1", Form::Kind::DataModule);
    auto* ds = new Component(&form, "Table1");
    Component local(nullptr, "owner");
    auto* here = new Component(&local, "nqDBDataSet1");

    EXPECT_EQ(findComponentByPath(&local, "nqdbdataset1").component, here);
    EXPECT_EQ(findComponentByPath(&local, "DataModule1.Table1").component, ds);
    ComponentPath withField = findComponentByPath(&local, "datamodule1.Table1.\"price\"");
    EXPECT_EQ(withField.component, ds);
    // What the path cannot resolve is handed back in rest, quotes kept.
    EXPECT_EQ(withField.rest, "\"price\"");
    EXPECT_EQ(findComponentByPath(&local, "Nowhere.Table1").component, nullptr);
    EXPECT_EQ(findComponentByPath(&local, "DataModule1.Nothing").component, nullptr);
    EXPECT_EQ(findGlobalForm("DATAMODULE1"), &form);
}

TEST(Components, WatchersHearOfRemoval)
{
    Form form("f");
    Watcher watcher(nullptr, "w");
    auto* target = new Component(&form, "target");
    watcher.watch(target);
    delete target;
    EXPECT_EQ(watcher.removed, std::vector<std::string>{"target"});

    // A destroyed watcher is no longer told.
    auto* other = new Component(&form, "other");
    {
        Watcher shortLived(nullptr, "s");
        shortLived.watch(other);
    }
    // Passes only if the watch ended when shortLived was destroyed at the closing brace.
    delete other; // must not touch the destroyed watcher
    SUCCEED();
}
