#include "model/SettingsStore.h"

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
        QDir().mkpath(m_dir.path() + QStringLiteral("/Lumbra"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray readFile(const QString& p) const
    {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList asideFiles() const
    {
        return QDir(m_dir.path() + QStringLiteral("/Lumbra"))
            .entryList({QStringLiteral("*unreadable*")}, QDir::Files);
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
        EXPECT_TRUE(store.setData(QStringLiteral("savedDisplays.v1"), QByteArray("[]\x00\xff", 4)));
    }
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_EQ(json["linkSizes"], false);
    EXPECT_EQ(json["tileLayout"], "grid3");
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
    writeFile(R"({"linkSizes":"yes","savedDisplays.v1":{"base64":"%%%"},"future":[1,2]})");
    SettingsStore store(path());
    EXPECT_FALSE(store.wasUnreadable());
    EXPECT_FALSE(store.boolean(QStringLiteral("linkSizes")));
    EXPECT_TRUE(store.contains(QStringLiteral("savedDisplays.v1")));
    EXPECT_FALSE(store.data(QStringLiteral("savedDisplays.v1")));

    store.setBool(QStringLiteral("showBorders"), true);
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    EXPECT_EQ(json["future"], (nlohmann::json{1, 2}));
    EXPECT_EQ(json["linkSizes"], "yes");
}

TEST_F(SettingsStoreTest, KeepAsideNeverOverwritesAnEarlierCopy)
{
    SettingsStore store(path());
    store.setData(QStringLiteral("savedDisplays.v1"), "[{\"broken\"");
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

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgConfigHome)
{
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/lumbra-xdg");
    EXPECT_EQ(SettingsStore::defaultFilePath(), QStringLiteral("/tmp/lumbra-xdg/Lumbra/settings.json"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsStore::defaultFilePath(),
              QDir::homePath() + QStringLiteral("/.config/Lumbra/settings.json"));
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
