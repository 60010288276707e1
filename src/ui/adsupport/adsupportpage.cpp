/*
 * Builds the support page as a hidden address box above a browser box that takes all remaining
 * height. The box's textChanged signal drives BrowserBox::navigate, so setAddress only has to
 * write text into the box.
 */
#include "ui/adsupport/adsupportpage.h"

#include "ui/browser/browserbox.h"
#include "ui/common/widgets.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ql::ui {

AdSupportPage::AdSupportPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("广告支持页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_address = named(new QLineEdit(this), QStringLiteral("编辑框4"));
    m_address->setVisible(false);
    m_box = named(new BrowserBox(this), QStringLiteral("超文本浏览框2"));
    layout->addWidget(m_address);
    layout->addWidget(m_box, 1);
    connect(m_address, &QLineEdit::textChanged, m_box, &BrowserBox::navigate);
}

void AdSupportPage::setAddress(const QString &address)
{
    m_address->setText(address);
}

} // namespace ql::ui
