/*
 * The backup screens on a narrow phone, in English, in German (the longest
 * texts) and in the right-to-left language: every text they show stands
 * within the screen's width.
 */
#include "screens_fixture.h"

#include "app/director.h"
#include "core/db.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <functional>

namespace backupscreenstest {
namespace {

class NarrowPhoneTest : public ScreensFixture {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o = ScreensFixture::options();
        o.device = "iphone";
        o.pixel_width = o.pixel_height = 0;
        return o;
    }
};

// Every visible text of the screen in view whose box leaves the screen's
// width, as "text (from .. to ..)".
std::vector<std::string> texts_off_the_screen() {
    std::vector<std::string> off;
    const double left = ui::min_vis_x() - 1;
    const double right = ui::min_vis_x() + ui::visible_width() + 1;
    std::function<void(const Group&)> walk = [&](const Group& g) {
        for (const ObjectPtr& child : g.children()) {
            if (!child->isVisible || child->alpha <= 0)
                continue;
            if (auto t = std::dynamic_pointer_cast<TextObject>(child); t && !t->text().empty()) {
                const Bounds b = t->contentBounds();
                if (b.xMin < left || b.xMax > right)
                    off.push_back(t->text() + " (from " + std::to_string(b.xMin) + " to " +
                                  std::to_string(b.xMax) + ")");
            } else if (child->kind() == DisplayObject::Kind::Group) {
                walk(static_cast<const Group&>(*child));
            }
        }
    };
    if (auto view = app::director().current_view(); view && view->kind() == DisplayObject::Kind::Group)
        walk(static_cast<const Group&>(*view));
    return off;
}

TEST_F(NarrowPhoneTest, EveryTextStandsWithinTheScreen) {
    // Every row of the automatic backup settings shows.
    set_pref("!aub_m!", "1");
    set_pref("!pelbem!", "ann@example.org");
    const char* const scenes[] = {
        "pelun-backup-pelun",  "pelun-backup-setsync",          "pelun-backup-others",
        "pelun-backup-choose", "pelun-backup-other-selectfile", "pelun-backupadvisor",
        "pelun-subscribe"};
    for (const char* language : {"1", "2", "3"}) {
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", language));
        l10n::setlocallanguage();
        for (const char* name : scenes) {
            SCOPED_TRACE(std::string("language ") + language + ", " + name);
            open(name);
            ASSERT_EQ(scene(), name);
            EXPECT_EQ(texts_off_the_screen(), std::vector<std::string>{});
            if (auto* s = dynamic_cast<app::Scene*>(app::director().current_module()); s && s->view())
                s->removeall();
        }
    }
}

TEST_F(NarrowPhoneTest, TheOwnServerButtonsKeepTheirWordsWholeAndLegible) {
    // In German a button's long word broke inside itself ("Wiederherstelle-"
    // over "n"), and the recovery link wrapped and shrank to tiny text: each
    // label now stands on one line at a size that can be read.
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", "2"));
    l10n::setlocallanguage();
    open("pelun-backup-pelun");
    ASSERT_EQ(scene(), "pelun-backup-pelun");
    auto view = std::static_pointer_cast<Group>(app::director().current_view());
    for (const char* name : {"restore", "recovery", "upload"}) {
        SCOPED_TRACE(name);
        GroupPtr button;
        for (const ObjectPtr& child : view->children())
            if (child->name == name)
                button = std::dynamic_pointer_cast<Group>(child);
        ASSERT_TRUE(button);
        TextPtr label;
        for (const ObjectPtr& child : button->children())
            if (child->name == "label")
                label = std::dynamic_pointer_cast<TextObject>(child);
        ASSERT_TRUE(label);
        EXPECT_LT(label->height(), label->size() * 1.6) << label->text() << " takes one line";
        EXPECT_GE(label->size() * label->yScale, 18) << label->text();
    }
}

TEST_F(NarrowPhoneTest, TheOwnServerInformationUsesTheWidthItHas) {
    // A long information text was scaled down whole to fit the room above
    // the buttons, so that in German it filled only two thirds of the width
    // between the fields' edges: it takes a smaller font and wraps anew in
    // the whole width instead, and still ends above the upload button.
    for (const char* language : {"1", "2", "3", "20"}) {
        SCOPED_TRACE(std::string("language ") + language);
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", language));
        l10n::setlocallanguage();
        open("pelun-backup-pelun");
        ASSERT_EQ(scene(), "pelun-backup-pelun");
        auto view = std::static_pointer_cast<Group>(app::director().current_view());
        ObjectPtr info, upload;
        for (const ObjectPtr& child : view->children()) {
            if (child->name == "info")
                info = child;
            if (child->name == "upload")
                upload = child;
        }
        ASSERT_TRUE(info);
        ASSERT_TRUE(upload);
        const Bounds b = info->contentBounds();
        const double width = ui::visible_width() - 140;
        EXPECT_GE(b.xMax - b.xMin, 0.85 * width);
        EXPECT_LE(b.yMax, upload->contentBounds().yMin);
        if (auto* s = dynamic_cast<app::Scene*>(app::director().current_module()); s && s->view())
            s->removeall();
    }
}

} // namespace
} // namespace backupscreenstest
