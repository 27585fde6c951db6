#include "model/SettingsStore.h"

#include "TinyFileSystem.h"

#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace lumbra;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/Lumbra/settings.json"); }

    void writeFile(const QByteArray& contents) const
    {
        // The temporary folder starts empty, and QFile does not create missing parent folders.
        QDir().mkpath(m_dir.path() + QStringLiteral("/Lumbra"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A file that is missing or cannot be opened reads as empty, the same as an empty file.
    QByteArray readFile(const QString& p) const
    {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Gives bare file names, sorted by name, so callers put the folder in front before reading
    // one.
    QStringList asideFiles() const
    {
        return QDir(m_dir.path() + QStringLiteral("/Lumbra"))
            .entryList({QStringLiteral("*unreadable*")}, QDir::Files);
    }

    /// Runs \a body on a small disk of its own mounted over the settings folder, which holds a
    /// settings file with linkSizes false; skips the test where the machine allows no private mounts.
    void onTinyDisk(TinyFileSystem::Options options, const std::function<int()>& body) const
    {
        const QString folder = m_dir.path() + QStringLiteral("/Lumbra");
        QDir().mkpath(folder);
        const auto saveOneValue = [this] {
            SettingsStore(path()).setBool(QStringLiteral("linkSizes"), false);
        };
        // Zero means every check passed, unavailable means the disk could not be set up, and other
        // values come from the body, which returns the number of its first failed check.
        const int result = TinyFileSystem::run(folder, options, saveOneValue, body);
        if (result == TinyFileSystem::unavailable)
            GTEST_SKIP() << "this machine allows no private mounts";
        EXPECT_EQ(result, 0) << "see stderr for the check that failed";
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsStoreTest, ValuesKeepTheirKindInTheFileAndAcrossRuns)
{
    {
        SettingsStore store(path());
        EXPECT_FALSE(QFile::exists(path())); // nothing written until something is assigned
        EXPECT_TRUE(store.setBool(QStringLiteral("linkSizes"), false));
        EXPECT_TRUE(store.setText(QStringLiteral("tileLayout"), QStringLiteral("grid3")));
        // The length is given because the bytes include a zero, where a plain literal would end.
        // The zero and the 0xff show that data need not be text.
        EXPECT_TRUE(store.setData(QStringLiteral("savedDisplays.v1"), QByteArray("[]\x00\xff", 4)));
    }
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_EQ(json["linkSizes"], false);
    EXPECT_EQ(json["tileLayout"], "grid3");
    // The four bytes 5B 5D 00 FF encode to "W10A/w==". The object around them tells data from text
    // in the file; the doubled braces make nlohmann build an object, not an array.
    EXPECT_EQ(json["savedDisplays.v1"], (nlohmann::json{{"base64", "W10A/w=="}}));

    SettingsStore again(path());
    EXPECT_EQ(again.boolean(QStringLiteral("linkSizes")), false);
    EXPECT_EQ(again.text(QStringLiteral("tileLayout")), QStringLiteral("grid3"));
    EXPECT_EQ(again.data(QStringLiteral("savedDisplays.v1")), QByteArray("[]\x00\xff", 4));
    // Each getter answers only for its own kind.
    EXPECT_FALSE(again.text(QStringLiteral("linkSizes")));
    EXPECT_FALSE(again.boolean(QStringLiteral("tileLayout")));
    EXPECT_FALSE(again.data(QStringLiteral("tileLayout")));
    EXPECT_FALSE(again.boolean(QStringLiteral("absent")));
}

TEST_F(SettingsStoreTest, UnreadableFileGivesNothingAndIsRenamedAsideBeforeTheFirstWrite)
{
    // Cut off in the middle of "false", so the document does not parse.
    const QByteArray garbage("{\"linkSizes\": fal");
    writeFile(garbage);
    SettingsStore store(path());
    EXPECT_TRUE(store.wasUnreadable());
    EXPECT_FALSE(store.contains(QStringLiteral("linkSizes")));
    EXPECT_EQ(readFile(path()), garbage); // reading never rewrites

    ASSERT_TRUE(store.setBool(QStringLiteral("showBorders"), true));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(m_dir.path() + QStringLiteral("/Lumbra/") + aside[0]), garbage);
    EXPECT_EQ(SettingsStore(path()).boolean(QStringLiteral("showBorders")), true);

    // Later writes of the same run replace only the new file.
    store.setBool(QStringLiteral("showBorders"), false);
    EXPECT_EQ(asideFiles().size(), 1);
}

TEST_F(SettingsStoreTest, WrongKindsAndBadBytesReadAsAbsentAndUnknownKeysSurviveWrites)
{
    // Three cases in one valid document: text where a boolean is asked for, base64 with characters
    // outside its alphabet, and a key the store does not know. Since the document parses, the file
    // does not count as unreadable.
    writeFile(R"({"linkSizes":"yes","savedDisplays.v1":{"base64":"%%%"},"future":[1,2]})");
    SettingsStore store(path());
    EXPECT_FALSE(store.wasUnreadable());
    EXPECT_FALSE(store.boolean(QStringLiteral("linkSizes")));
    EXPECT_TRUE(store.contains(QStringLiteral("savedDisplays.v1")));
    EXPECT_FALSE(store.data(QStringLiteral("savedDisplays.v1")));

    store.setBool(QStringLiteral("showBorders"), true);
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_EQ(json["future"], (nlohmann::json{1, 2}));
    // A value of the wrong kind reads as absent but is written back unchanged.
    EXPECT_EQ(json["linkSizes"], "yes");
}

TEST_F(SettingsStoreTest, KeepAsideNeverOverwritesAnEarlierCopy)
{
    SettingsStore store(path());
    store.setData(QStringLiteral("savedDisplays.v1"), "[{\"broken\"");
    // Returns the path of the copy, or an empty string when the key is absent. The copy holds the
    // raw bytes, not their base64 form.
    const QString first = store.keepAside(QStringLiteral("savedDisplays.v1"));
    store.setData(QStringLiteral("savedDisplays.v1"), "second");
    const QString second = store.keepAside(QStringLiteral("savedDisplays.v1"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), QByteArray("[{\"broken\""));
    EXPECT_EQ(readFile(second), QByteArray("second"));
    EXPECT_TRUE(store.keepAside(QStringLiteral("absent")).isEmpty());
}

TEST_F(SettingsStoreTest, RemovedKeysAreGoneFromTheFile)
{
    {
        SettingsStore store(path());
        store.setText(QStringLiteral("previewFrame.A"), QStringLiteral("{{0, 0}, {480, 270}}"));
        store.setBool(QStringLiteral("showBorders"), true);
        EXPECT_TRUE(store.remove(QStringLiteral("previewFrame.A")));
        // Removing a key that is not there still counts as success.
        EXPECT_TRUE(store.remove(QStringLiteral("absent")));
    }
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_FALSE(json.contains("previewFrame.A"));
    EXPECT_EQ(json["showBorders"], true);
}

// Two programs over one file (two sessions with one config folder): each write changes only the
// keys its store assigned or removed, also those a failed write could not save.
TEST_F(SettingsStoreTest, TwoStoresOverOneFileKeepEachOthersKeys)
{
    const QString blocker = m_dir.path() + QStringLiteral("/Lumbra");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the settings folder should be
    file.close();
    SettingsStore first(path());
    SettingsStore second(path());
    EXPECT_FALSE(first.setBool(QStringLiteral("showBorders"), true));
    ASSERT_TRUE(QFile::remove(blocker));

    ASSERT_TRUE(second.setText(QStringLiteral("tileLayout"), QStringLiteral("grid3")));
    ASSERT_TRUE(second.setText(QStringLiteral("previewFrame.B"), QStringLiteral("{{0, 0}, {480, 270}}")));
    ASSERT_TRUE(first.setText(QStringLiteral("previewFrame.A"), QStringLiteral("{{9, 9}, {480, 270}}")));
    ASSERT_TRUE(second.remove(QStringLiteral("previewFrame.B")));
    ASSERT_TRUE(second.setBool(QStringLiteral("showBorders"), false)); // the later assignment wins

    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_EQ(json, (nlohmann::json{{"showBorders", false},
                                    {"tileLayout", "grid3"},
                                    {"previewFrame.A", "{{9, 9}, {480, 270}}"}}));
    // Each reads what it read at start and assigned itself.
    EXPECT_FALSE(first.contains(QStringLiteral("tileLayout")));
    EXPECT_EQ(first.boolean(QStringLiteral("showBorders")), true);
    // No lock file is left beside it.
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/Lumbra")).entryList(QDir::Files),
              QStringList{QStringLiteral("settings.json")});
}

// A key with a merge is joined with what another program saved there since this store last did;
// a value there that cannot be joined is kept aside first, and one not changed there is replaced.
TEST_F(SettingsStoreTest, AMergedKeyIsJoinedWithTheValueAnotherProgramSaved)
{
    const QString key = QStringLiteral("list");
    struct Call {
        std::optional<QByteArray> base;
        QByteArray mine;
        QByteArray theirs;
    };
    std::vector<Call> calls;
    const auto joinByPlus = [&calls](const std::optional<QByteArray>& base, const QByteArray& mine,
                                     const QByteArray& theirs) -> std::optional<QByteArray> {
        calls.push_back({base, mine, theirs});
        if (theirs == "unjoinable")
            return std::nullopt;
        return theirs + "+" + mine;
    };
    SettingsStore first(path());
    SettingsStore second(path());
    first.setMerge(key, joinByPlus);

    ASSERT_TRUE(first.setData(key, "a1"));
    ASSERT_TRUE(first.setData(key, "a2"));
    EXPECT_TRUE(calls.empty()); // nothing there to join, then nothing changed there
    ASSERT_TRUE(second.setData(key, "b1"));
    ASSERT_TRUE(first.setData(key, "a3"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].base, QByteArray("a2"));
    EXPECT_EQ(calls[0].mine, QByteArray("a3"));
    EXPECT_EQ(calls[0].theirs, QByteArray("b1"));
    EXPECT_EQ(SettingsStore(path()).data(key), QByteArray("b1+a3"));
    EXPECT_EQ(first.data(key), QByteArray("a3")); // its own value, not the joined one

    ASSERT_TRUE(second.setData(key, "unjoinable"));
    ASSERT_TRUE(first.setData(key, "a4"));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(SettingsStore(path()).data(key), QByteArray("a4"));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside[0].startsWith(QStringLiteral("list.unreadable-")));
    EXPECT_EQ(readFile(m_dir.path() + QStringLiteral("/Lumbra/") + aside[0]), QByteArray("unjoinable"));
}

// The lock only keeps two writers apart: a lock file that cannot be made (here a folder in its
// place) must not cost the user a save.
TEST_F(SettingsStoreTest, AWriteThatCannotTakeTheLockStillSaves)
{
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral(".lock")));
    SettingsStore store(path());
    EXPECT_TRUE(store.setBool(QStringLiteral("showBorders"), true));
    EXPECT_FALSE(store.writeError());
    EXPECT_EQ(SettingsStore(path()).boolean(QStringLiteral("showBorders")), true);
}

// A file made unreadable while the program runs is renamed aside like one found so at start, and
// every value of the store written instead.
TEST_F(SettingsStoreTest, AFileThatTurnedUnreadableIsRenamedAsideAndEveryValueWritten)
{
    SettingsStore store(path());
    ASSERT_TRUE(store.setBool(QStringLiteral("linkSizes"), false));
    const QByteArray garbage("{\"linkSizes\": fal");
    writeFile(garbage);
    ASSERT_TRUE(store.setBool(QStringLiteral("showBorders"), true));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(m_dir.path() + QStringLiteral("/Lumbra/") + aside[0]), garbage);
    SettingsStore again(path());
    EXPECT_EQ(again.boolean(QStringLiteral("linkSizes")), false);
    EXPECT_EQ(again.boolean(QStringLiteral("showBorders")), true);
}

// Deeper documents are refused when read, so that a later write never recurses that deep; brackets
// inside texts do not count.
TEST_F(SettingsStoreTest, DocumentsNestedTooDeeplyAreRefusedAndPutAside)
{
    // Builds a document exactly depth levels deep: nested(3) is {"future":[[]]}, one object and
    // two arrays.
    const auto nested = [](int depth) {
        // The settings object itself is the first level.
        return "{\"future\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    // The first two cases sit on either side of the limit. The last one has its brackets inside a
    // text, followed by an escaped quote and a brace: a depth count that took \" for the end of
    // the text would go wrong there.
    const struct {
        QByteArray document;
        bool readable;
    } cases[] = {
        {nested(SettingsStore::maximumDepth), true},
        {nested(SettingsStore::maximumDepth + 1), false},
        {nested(100000), false},
        {"{\"name\":\"" + QByteArray(100000, '[') + "\\\"{\"}", true},
    };
    for (const auto& c : cases) {
        // Replaces the file left by the case before, while copies already put aside stay in the
        // folder and add up to the two expected at the end.
        writeFile(c.document);
        SettingsStore store(path());
        EXPECT_EQ(store.wasUnreadable(), !c.readable) << c.document.left(80).constData();
        // The reason names the limit for refused documents only, which tells this refusal from a
        // plain parse error.
        EXPECT_EQ(store.unreadableReason().contains(QString::number(SettingsStore::maximumDepth)),
                  !c.readable);
        EXPECT_TRUE(store.setBool(QStringLiteral("showBorders"), true));
        EXPECT_EQ(SettingsStore(path()).boolean(QStringLiteral("showBorders")), true);
    }
    // Each refused document was kept as it was.
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 2);
    // The names are sorted, so this expects the copy made later to sort after the earlier one.
    EXPECT_EQ(readFile(m_dir.path() + QStringLiteral("/Lumbra/") + aside[1]).size(), nested(100000).size());
}

namespace {

// Checks inside a child process, which the test framework does not see: the first failure is
// told on stderr and gives the exit code.
struct ChildChecks {
    int failed = 0;
    int count = 0;
    void expect(bool ok, const char* what)
    {
        // Counted before the test, so the first check is number 1 and a failure never yields 0,
        // which means success. If the third check fails first, failed stays 3 whatever follows.
        ++count;
        if (!ok && failed == 0) {
            std::fprintf(stderr, "check failed: %s\n", what);
            failed = count;
        }
    }
};

} // namespace

// On a full disk a write fails where it happens, the previous file stays whole, the reason is
// told once, and the next write that fits saves everything.
TEST_F(SettingsStoreTest, FullDiskKeepsThePreviousFileAndTellsWhy)
{
    onTinyDisk({8, false}, [&] {
        ChildChecks check;
        // Read before the store exists, as the reference for the file that must survive the failed
        // write.
        const QByteArray before = readFile(path());
        SettingsStore store(path());
        int statusChanges = 0;
        store.onWriteStatusChanged = [&] { ++statusChanges; };
        check.expect(!store.setData(QStringLiteral("savedDisplays.v1"), QByteArray(16 * 1024, 'x')),
                     "a write larger than the disk fails");
        check.expect(store.writeError().has_value() && !store.writeError()->isEmpty(), "with a reason");
        check.expect(readFile(path()) == before, "the previous file is whole");
        // Counts the files in the folder: the settings file alone gives 1, and a leftover
        // temporary file would make it 2.
        check.expect(QDir(m_dir.path() + QStringLiteral("/Lumbra")).entryList(QDir::Files).size() == 1,
                     "no partial file is left");
        // One boolean is tiny, but a write saves the whole document, and that still holds the 16
        // KiB value from the failed call.
        check.expect(!store.setBool(QStringLiteral("showBorders"), true), "later writes fail too");
        check.expect(statusChanges == 1, "the failure is told once");
        // Replaces the large value, so the document is small enough again.
        check.expect(store.setData(QStringLiteral("savedDisplays.v1"), "[]"), "a write that fits works");
        // Two failed writes gave one change, and the recovery gives the second.
        check.expect(!store.writeError() && statusChanges == 2, "and ends the failure");
        SettingsStore again(path());
        // showBorders was set during the failure and reaches the disk only with this later write;
        // linkSizes was in the file from the start.
        check.expect(again.boolean(QStringLiteral("showBorders")) == true &&
                         again.boolean(QStringLiteral("linkSizes")) == false,
                     "it saved what the failed writes could not");
        return check.failed;
    });
}

TEST_F(SettingsStoreTest, ReadOnlyFolderFailsTheWriteAndKeepsTheFile)
{
    onTinyDisk({64, true}, [&] {
        ChildChecks check;
        const QByteArray before = readFile(path());
        SettingsStore store(path());
        check.expect(!store.setBool(QStringLiteral("linkSizes"), true), "the write fails");
        check.expect(store.writeError().has_value(), "with a reason");
        // A failed write does not roll the value back, so memory and file differ from here on.
        check.expect(store.boolean(QStringLiteral("linkSizes")) == true, "the value is kept for this run");
        check.expect(readFile(path()) == before, "the file is unchanged");
        return check.failed;
    });
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgConfigHome)
{
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/lumbra-xdg");
    EXPECT_EQ(SettingsStore::defaultFilePath(), QStringLiteral("/tmp/lumbra-xdg/Lumbra/settings.json"));
    // An empty variable counts as unset and leads to the .config folder in the home directory.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsStore::defaultFilePath(),
              QDir::homePath() + QStringLiteral("/.config/Lumbra/settings.json"));
    // Restores an unset variable as unset, not as empty. The checks above are EXPECTs, which do
    // not return early, so this is reached even when one fails.
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
