#include "ui/ElidedLabel.h"

#include <memory>

#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

const QString line =
    QStringLiteral("1920 × 1080 @ 60 Hz · \u2068Conference Room Wall Screen\u2069 at 3200, 0");
const QString note = QStringLiteral("Only programs that read the X server's monitor list use this display.");

// What a label shows and tells in its tooltip: the whole text where it has the room (or before a
// layout has given it any), cut with "…" where it has not, the whole text then first in the tooltip and
// the label's own note after it. A typed name is isolated and loses its control characters.
TEST(ElidedLabelTest, ALabelShowsWhatFitsAndTellsTheRestInItsTooltip)
{
    struct Case {
        const char* what;
        bool typed;
        QString text;
        QString note;
        int room; // 0: never given one
        bool cut;
        QString toolTip;
    };
    const Case cases[] = {
        {"composed, room for all", false, line, {}, 2000, false, {}},
        {"composed, short of room", false, line, {}, 120, true, line},
        {"composed with a note, room for all", false, line, note, 2000, false, note},
        {"composed with a note, short of room", false, line, note, 120, true, line + u'\n' + note},
        {"composed, not laid out yet", false, line, note, 0, false, note},
        {"typed, room for all", true, QStringLiteral("Studio"), {}, 2000, false, {}},
        {"typed with a control character",
         true,
         QStringLiteral("Stu\ndio"),
         {},
         2000,
         false,
         QStringLiteral("Stu\ndio")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a window, as in a row: a child has a size of its own before any layout gives it one.
        QWidget window;
        ElidedLabel* label =
            c.typed ? new ElidedLabel(c.text, &window) : ElidedLabel::composed(c.text, &window);
        if (!c.note.isEmpty())
            label->setNote(c.note);
        if (c.room > 0) {
            label->resize(c.room, label->sizeHint().height());
            window.show();
        }
        const QString shown = label->text();
        EXPECT_EQ(shown.contains(u'…'), c.cut) << shown.toStdString();
        if (c.room > 0) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), c.room);
        }
        if (!c.cut) {
            EXPECT_EQ(shown, c.typed ? QStringLiteral("\u2068Studio\u2069") : c.text);
        }
        EXPECT_EQ(label->toolTip(), c.toolTip);
    }
}

// New text is measured again: a line that grows past its room is cut, one that shrinks is whole.
TEST(ElidedLabelTest, NewTextIsCutToTheSameRoom)
{
    std::unique_ptr<ElidedLabel> label(ElidedLabel::composed(QStringLiteral("DP-1 at 0, 0")));
    label->resize(120, label->sizeHint().height());
    label->show();
    ASSERT_EQ(label->text(), QStringLiteral("DP-1 at 0, 0"));
    label->setFullText(line);
    EXPECT_TRUE(label->text().contains(u'…')) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), line);
    label->setFullText(QStringLiteral("DP-2 at 0, 0"));
    EXPECT_EQ(label->text(), QStringLiteral("DP-2 at 0, 0"));
    EXPECT_EQ(label->toolTip(), QString());
}

} // namespace
