/*
 * Works the settings form through its child widgets as a user would, and checks the values it
 * hands on and the rows it shows. The fixture shows a form that starts from a preset; choose() and
 * type() then change it, and visibleRows() reads the layout back. Resolution, size and rate depend
 * on each other: the size row appears only for Custom, and a rate outside the standard ones gets
 * an entry of its own. The parameterised suites repeat this for different starting displays, typed
 * sizes and locales.
 */
#include "ui/DisplaySettingsFields.h"

#include <ostream>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace lumbra;
using Values = DisplaySettingsFields::Values;

// GoogleTest finds PrintTo through the namespace of its argument, so this one stands in the global
// namespace with QSize and not in the unnamed one below.
static void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << " × " << size.height();
}

namespace {

constexpr int custom = DisplaySettingsRules::customPresetIndex;

/// Where the main window's form starts: the FHD preset, a custom size that differs from it.
const Values newDisplayStart{QString(), 1, 3840, 1080, 60};

// Gives the items in their order, so that one comparison covers texts, order and count.
QStringList itemTexts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

class DisplaySettingsFieldsTest : public testing::Test {
protected:
    DisplaySettingsFieldsTest() : m_fields(newDisplayStart, QStringLiteral("Virtual_LCD_(1)"))
    {
        // isVisible() is false for each child of a window that is not shown, so visibleRows()
        // would be empty without this.
        m_fields.show();
    }

    // The form's fields are reached by object name, so renaming one in the form means changing it
    // here; findChild returns null for a name it does not find.
    QComboBox& resolution() { return *m_fields.findChild<QComboBox*>(QStringLiteral("resolution")); }
    QComboBox& refreshRate() { return *m_fields.findChild<QComboBox*>(QStringLiteral("refreshRate")); }
    QSpinBox& width() { return *m_fields.findChild<QSpinBox*>(QStringLiteral("width")); }
    QSpinBox& height() { return *m_fields.findChild<QSpinBox*>(QStringLiteral("height")); }

    void choose(QComboBox& box, const QString& text)
    {
        const int item = box.findText(text);
        // findText returns −1 for a missing text, and setting that index would clear the
        // selection. The assertion leaves only this helper, so the calling test goes on after a
        // failure.
        ASSERT_GE(item, 0) << text.toStdString();
        box.setCurrentIndex(item);
    }

    /// Replaces a size field's text keystroke by keystroke, as the user would. The keys carry
    /// only their text, so that digits of any script can be typed.
    static void type(QSpinBox& box, const QString& text)
    {
        box.setFocus();
        // With everything selected, the first accepted key replaces the old number. A refused key
        // leaves both the text and the selection alone.
        box.selectAll();
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(&box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(&box, &release);
        }
    }

    /// The labels of the rows the user sees, top to bottom; a row without a label by the object
    /// name of what it shows.
    QStringList visibleRows()
    {
        // Walks the form's rows in layout order. Width and height share one row, so the label
        // "Width" stands for both of them.
        auto* form = qobject_cast<QFormLayout*>(m_fields.layout());
        QStringList rows;
        for (int row = 0; row < form->rowCount(); ++row) {
            // A spanning row has no label item, so it must be dealt with before the label is
            // looked up below.
            if (QLayoutItem* spanning = form->itemAt(row, QFormLayout::SpanningRole)) {
                if (spanning->widget()->isVisible())
                    rows << spanning->widget()->objectName();
                continue;
            }
            auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            // Both halves have to be visible; a row with just its label or just its field showing
            // is left out of the list and so fails the comparison.
            if (label->isVisible() && form->itemAt(row, QFormLayout::FieldRole)->widget()->isVisible())
                rows << label->text();
        }
        return rows;
    }

    DisplaySettingsFields m_fields;
};

const QStringList rowsWithSize{"Name", "Resolution", "Width", "Refresh Rate"};
const QStringList rowsWithoutSize{"Name", "Resolution", "Refresh Rate"};
// In the order the box offers them. Seven entries, so an additional rate gets index 7.
const QStringList standardRateLabels{"60 Hz", "59.94 Hz", "50 Hz", "30 Hz", "29.97 Hz", "25 Hz", "24 Hz"};

} // namespace

TEST_F(DisplaySettingsFieldsTest, OffersThePresetsThenCustomEachSelectingItsIndex)
{
    QComboBox& box = resolution();
    // Eight presets, a separator and Custom: the separator takes up an index too, which puts
    // Custom at 9.
    ASSERT_EQ(box.count(), 10);
    for (int preset = 0; preset < 8; ++preset) {
        EXPECT_EQ(box.itemText(preset), DisplaySettingsRules::resolutionPresets[std::size_t(preset)].label);
        box.setCurrentIndex(preset);
        EXPECT_EQ(m_fields.values().presetIndex, preset);
    }
    const auto* model = qobject_cast<QStandardItemModel*>(box.model());
    EXPECT_FALSE(model->item(8)->isSelectable()) << "a separator before Custom";
    EXPECT_EQ(box.itemText(9), QStringLiteral("Custom"));
    box.setCurrentIndex(9);
    // The form reports the rules' constant for Custom, which is what the other code compares with.
    EXPECT_EQ(m_fields.values().presetIndex, custom);
}

TEST_F(DisplaySettingsFieldsTest, ShowsTheSizeRowOnlyForCustomHoldingTheSizeItWasGiven)
{
    EXPECT_EQ(visibleRows(), rowsWithoutSize);
    choose(resolution(), QStringLiteral("Custom"));
    EXPECT_EQ(visibleRows(), rowsWithSize);
    // The size was given at construction while a preset was selected, so the hidden fields must
    // have kept it until now.
    EXPECT_EQ(width().value(), 3840);
    EXPECT_EQ(height().value(), 1080);
    EXPECT_EQ(m_fields.resolvedSize(), QSize(3840, 1080));

    // Typed values that no preset has, so that the loop over the presets would show up as a change
    // if one wrote to these fields.
    type(width(), QStringLiteral("3000"));
    type(height(), QStringLiteral("2000"));
    for (const ResolutionPreset& preset : DisplaySettingsRules::resolutionPresets) {
        choose(resolution(), preset.label.toString());
        EXPECT_EQ(visibleRows(), rowsWithoutSize) << preset.label.toString().toStdString();
        EXPECT_EQ(m_fields.resolvedSize(), QSize(preset.width, preset.height));
    }
    // Presets leave the typed size alone.
    choose(resolution(), QStringLiteral("Custom"));
    EXPECT_EQ(visibleRows(), rowsWithSize);
    EXPECT_EQ(m_fields.resolvedSize(), QSize(3000, 2000));
}

// The note goes under the fields only while the desktop says so, and the values stay the form's.
TEST_F(DisplaySettingsFieldsTest, TellsThatTheIdentityIsUnusedOnlyWhenItIs)
{
    m_fields.setIdentityUnused(true);
    // The note has no label, so visibleRows() lists it by its object name, after the other rows.
    EXPECT_EQ(visibleRows(), rowsWithoutSize + QStringList{"identityNote"});
    EXPECT_EQ(m_fields.values(), newDisplayStart);
    m_fields.setIdentityUnused(false);
    EXPECT_EQ(visibleRows(), rowsWithoutSize);
}

namespace {

// A display to start from and what the form must then show. The label in rateShown is also the
// item to expect at the end when extraRateItem is set.
struct StartCase {
    const char* name;
    QSize size;
    double rate;
    const char* resolution;
    bool sizeRowShown;
    const char* rateShown;
    bool extraRateItem; // the display's own rate, offered after the standard ones
};

// Makes GoogleTest print the case's name in a failure in place of the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartingFromADisplay : public DisplaySettingsFieldsTest,
                             public testing::WithParamInterface<StartCase> {};

} // namespace

TEST_P(StartingFromADisplay, SelectsItsPresetOrCustomAndItsRate)
{
    const StartCase& c = GetParam();
    m_fields.startFrom(QStringLiteral("Studio"), c.size, c.rate);

    EXPECT_EQ(resolution().currentText(), QString::fromUtf8(c.resolution));
    EXPECT_EQ(visibleRows(), c.sizeRowShown ? rowsWithSize : rowsWithoutSize);
    // Checked for presets too: the size goes into the fields even when their row is hidden, so a
    // switch to Custom starts from the display's size.
    EXPECT_EQ(width().value(), c.size.width());
    EXPECT_EQ(height().value(), c.size.height());
    EXPECT_EQ(m_fields.resolvedSize(), c.size);

    QStringList rateLabels = standardRateLabels;
    if (c.extraRateItem)
        rateLabels << QString::fromUtf8(c.rateShown);
    EXPECT_EQ(itemTexts(refreshRate()), rateLabels);
    EXPECT_EQ(refreshRate().currentText(), QString::fromUtf8(c.rateShown));
    // The additional rate comes after the seven standard ones at 0 to 6, hence index 7.
    if (c.extraRateItem) {
        EXPECT_EQ(refreshRate().currentIndex(), 7);
    }
    // Exactly the display's rate, not a standard one that shares its label.
    EXPECT_EQ(m_fields.values().refreshRate, c.rate);
    EXPECT_EQ(m_fields.values().name, QStringLiteral("Studio"));
}

// 1080×1920 is a preset's size turned round, yet it counts as Custom: width and height have to
// match in order. 59.9401 reads as "59.94 Hz", so it takes that entry's place and adds none. The
// names end up in the test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DisplaySettingsFields, StartingFromADisplay,
    testing::Values(
        StartCase{"Preset", {1920, 1080}, 60, "1920 × 1080 (FHD)", false, "60 Hz", false},
        StartCase{"LastPreset", {1280, 800}, 29.97, "1280 × 800 (WXGA)", false, "29.97 Hz", false},
        StartCase{"Rotated", {1080, 1920}, 59.94, "Custom", true, "59.94 Hz", false},
        StartCase{"UnusualRate", {2560, 1440}, 120, "2560 × 1440 (WQHD)", false, "120 Hz", true},
        // In the place of the standard rate it reads as, one entry, holding the display's own.
        StartCase{"RateAHairOffStandard", {3000, 2000}, 59.94 + 0.0001, "Custom", true, "59.94 Hz", false}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(DisplaySettingsFieldsTest, PickingAStandardRateDropsTheDisplaysOwn)
{
    // 120 is not a standard rate, so the box now has 7 + 1 = 8 entries with the last one selected.
    m_fields.startFrom(QStringLiteral("Copy"), QSize(2560, 1440), 120);
    refreshRate().setCurrentIndex(7); // its own rate again: still offered
    EXPECT_EQ(refreshRate().count(), 8);
    EXPECT_EQ(m_fields.values().refreshRate, 120);

    // Moving to a standard rate removes the eighth entry, so the display's own rate cannot be
    // picked again afterwards.
    choose(refreshRate(), QStringLiteral("50 Hz"));
    EXPECT_EQ(itemTexts(refreshRate()), standardRateLabels);
    EXPECT_EQ(refreshRate().currentText(), QStringLiteral("50 Hz"));
    EXPECT_EQ(m_fields.values().refreshRate, 50);
}

namespace {

// The size is kept beside the two texts because it is what those texts must come out as, with no
// limit applied.
struct TypedCase {
    const char* width;
    const char* height;
    QSize size;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.width << " × " << c.height;
}

class TypingACustomSize : public DisplaySettingsFieldsTest, public testing::WithParamInterface<TypedCase> {};

} // namespace

TEST_P(TypingACustomSize, PassesItOnAsTyped)
{
    const TypedCase& c = GetParam();
    // The size fields are in use only for Custom; with a preset selected, resolvedSize() would
    // give the preset's size whatever was typed.
    choose(resolution(), QStringLiteral("Custom"));
    type(width(), QString::fromUtf8(c.width));
    type(height(), QString::fromUtf8(c.height));
    // A QSpinBox refuses keys that would leave its range, so these cases also need a range that
    // goes below zero and up to at least 20000. For "-5" it has to let the lone minus sign stand
    // until the digit follows.
    EXPECT_EQ(m_fields.resolvedSize(), c.size);
}

// The display manager clamps; the form must not.
INSTANTIATE_TEST_SUITE_P(DisplaySettingsFields, TypingACustomSize,
                         testing::Values(TypedCase{"100", "100", {100, 100}}, TypedCase{"0", "-5", {0, -5}},
                                         TypedCase{"20000", "9000", {20000, 9000}}));

TEST_F(DisplaySettingsFieldsTest, LettersLeaveTheCustomWidthAsItWas)
{
    choose(resolution(), QStringLiteral("Custom"));
    // Each letter is refused while the whole number is still selected, so the old 3840 is neither
    // replaced nor emptied.
    type(width(), QStringLiteral("abc"));
    EXPECT_EQ(width().value(), 3840);
    EXPECT_EQ(m_fields.resolvedSize(), QSize(3840, 1080));
}

namespace {

struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* shown; // 3840 as the size field shows it
    const char* typed; // 2000 as the user types it
};

void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << QLocale(c.language, c.territory).name().toStdString();
}

class SizeInALocale : public DisplaySettingsFieldsTest, public testing::WithParamInterface<LocaleCase> {};

} // namespace

TEST_P(SizeInALocale, UsesTheLocalesDigitsWithoutGrouping)
{
    const LocaleCase& c = GetParam();
    // Set on the form after it was built, so the size fields have to take over a locale that
    // changes later.
    m_fields.setLocale(QLocale(c.language, c.territory));
    choose(resolution(), QStringLiteral("Custom"));
    EXPECT_EQ(width().text(), QString::fromUtf8(c.shown));

    // Reading must accept the same digits that are shown: the Arabic "٢٠٠٠" has to come out as
    // 2000, just as the Latin digits do.
    type(width(), QString::fromUtf8(c.typed));
    EXPECT_EQ(width().value(), 2000);
}

// Both locales group thousands by default: "3.840" and "٣٬٨٤٠".
INSTANTIATE_TEST_SUITE_P(DisplaySettingsFields, SizeInALocale,
                         testing::Values(LocaleCase{QLocale::German, QLocale::Germany, "3840", "2000"},
                                         LocaleCase{QLocale::Arabic, QLocale::Egypt, "٣٨٤٠", "٢٠٠٠"}));

namespace {

// Typed or pasted, control characters stay out of the name; direction marks and the rest are kept
// exactly, to be isolated where the name is shown.
TEST_F(DisplaySettingsFieldsTest, TheNameFieldKeepsEverythingButControlCharacters)
{
    QLineEdit& name = *m_fields.findChild<QLineEdit*>(QStringLiteral("name"));
    struct Case {
        const char* what;
        QString entered;
        QString kept;
    };
    const Case cases[] = {
        {"NUL", QStringLiteral("Left") + QChar(0) + QStringLiteral("Right"), QStringLiteral("LeftRight")},
        {"line break and tab", QStringLiteral("Two\nlines\there"), QStringLiteral("Twolineshere")},
        {"right-to-left override", QStringLiteral("abc\u202Edef"), QStringLiteral("abc\u202Edef")},
        {"Arabic", QStringLiteral("شاشة 2"), QStringLiteral("شاشة 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty field; insert() adds at the cursor, so text from the last
        // case would otherwise remain.
        name.clear();
        name.insert(c.entered);
        // Checks the field as well as the value, because a character removed only on the way out
        // would still be seen by the user.
        EXPECT_EQ(name.text(), c.kept);
        EXPECT_EQ(m_fields.values().name, c.kept);
    }
}

// Text that is not valid Unicode (pasted, or committed by an input method) stays in the field as
// it came, and the form says under it why it cannot be a name, until it is corrected.
TEST_F(DisplaySettingsFieldsTest, TheFormSaysWhyANameThatIsNotValidUnicodeCannotBeOne)
{
    QLineEdit& name = *m_fields.findChild<QLineEdit*>(QStringLiteral("name"));
    const QLabel& problem = *m_fields.findChild<QLabel*>(QStringLiteral("nameProblem"));
    struct Case {
        const char* what;
        QString entered;
        bool refused;
    };
    // U+D800 must be followed by a low surrogate and U+DC00 preceded by a high one, so each is
    // invalid alone. The emoji consists of such a pair and is valid. The accepted cases come after
    // refused ones, so they also check that the message goes away again.
    const Case cases[] = {
        {"a high half alone", QString(QChar(0xD800)) + u'x', true},
        {"a low half alone", u'x' + QString(QChar(0xDC00)), true},
        {"a whole pair", QStringLiteral("🖥 Studio"), false},
        {"nothing", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        name.clear();
        name.insert(c.entered);
        // The value is the text exactly as entered, even when it is refused; it is neither
        // repaired nor dropped, and nameProblem() is what tells the caller not to use it.
        EXPECT_EQ(m_fields.values().name, c.entered);
        EXPECT_EQ(m_fields.nameProblem().has_value(), c.refused);
        // The message row has no label, so it is looked for by its object name; it must appear and
        // vanish together with nameProblem().
        EXPECT_EQ(visibleRows().contains(u"nameProblem"), c.refused);
        // Only the beginning is compared, and only while there is a problem, since the text does
        // not matter when its row is hidden.
        if (c.refused) {
            EXPECT_TRUE(problem.text().startsWith(u"The name is not valid Unicode"))
                << problem.text().toStdString();
        }
    }
}

} // namespace
