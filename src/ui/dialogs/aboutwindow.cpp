/*
 * Builds the fixed-size about dialog: a large bold product name, the version label, a word-wrapped
 * notice, two link labels made by the local helper and a button that accepts the dialog. Every
 * link opens only through openWebAddress, so a target that is not an http or https address with a
 * host does nothing when clicked.
 */
#include "ui/dialogs/aboutwindow.h"

#include "ui/common/weblinks.h"
#include "ui/common/widgets.h"

#include <QLabel>
#include <QPushButton>

namespace ql::ui {
namespace {

// A link label: the caption and the address, opened in the system's browser (or said when the
// desktop has none).
QLabel *link(const QString &caption, const QString &address, QWidget *parent, const QString &name)
{
    // The address is HTML-escaped both as the link target and as the shown text, so characters
    // such as & or quotes cannot break the markup around it.
    auto *label = named(new QLabel(parent), name);
    label->setText(caption + QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">")
        + address.toHtmlEscaped() + QStringLiteral("</a>"));
    // Rich text is set explicitly rather than left to Qt's automatic detection, so the anchor is
    // always read as a link.
    label->setTextFormat(Qt::RichText);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &target) { openWebAddress(target); });
    return label;
}

} // namespace

AboutWindow::AboutWindow(
    const QString &version, const QString &siteAddress, const QString &forumAddress, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));
    // Application modality blocks input to every other window of the program while the dialog is
    // up.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(456, 252);

    auto *product = new QLabel(QStringLiteral("青鸾计划通"), this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    product->setGeometry(20, 12, 200, 32);
    auto *versionLabel = named(new QLabel(QStringLiteral("V ") + version, this), QStringLiteral("标签2"));
    versionLabel->setGeometry(230, 18, 200, 24);

    auto *notice = new QLabel(
        QStringLiteral("    声明：本程序仅提供彩票计划功能，用户购买彩票请到正规网点购买，本软件因免费运作而"
                       "增加广告，所有广告内容与本软无关，如需增加广告请与客服联系！"),
        this);
    notice->setWordWrap(true);
    notice->setGeometry(20, 52, 416, 90);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    link(QStringLiteral("登录软件网站："), siteAddress, this, QStringLiteral("网站链接"))
        ->setGeometry(20, 150, 416, 22);
    link(QStringLiteral("登录软件论坛："), forumAddress, this, QStringLiteral("论坛链接"))
        ->setGeometry(20, 176, 416, 22);

    auto *ok = named(new QPushButton(QStringLiteral("确  定"), this), QStringLiteral("单选框1"));
    ok->setGeometry(188, 212, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace ql::ui
