/*
 * Shows the guide section of the README built into the program as rendered Markdown, cut out by
 * two marker comments in its text. An unreadable resource gives an empty string, which leaves the
 * text area blank.
 */
#include "ui/HelpDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lumbra {

namespace {

const QString guideStart = QStringLiteral("<!-- The user guide:");
const QString guideEnd = QStringLiteral("<!-- end of the user guide -->");

} // namespace

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(tr("Lumbra Help"));
    auto* stack = new QVBoxLayout(this);
    auto* text = new QTextBrowser(this);
    text->setOpenExternalLinks(true);
    text->setMarkdown(userGuide(readme()));
    stack->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so pressing it emits rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    stack->addWidget(buttons);
    resize(640, 560);
}

QString HelpDialog::userGuide(const QString& readme)
{
    const qsizetype start = readme.indexOf(guideStart);
    // A missing end mark gives -1, which is below any valid start, so the next check covers it
    // together with marks in the wrong order.
    const qsizetype end = readme.indexOf(guideEnd);
    if (start < 0 || end < start)
        return readme;
    // From the line after the start mark.
    const qsizetype from = readme.indexOf(u'\n', start);
    return readme.mid(from + 1, end - from - 1).trimmed();
}

QString HelpDialog::readme()
{
    QFile file(QStringLiteral(":/guide/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace lumbra
