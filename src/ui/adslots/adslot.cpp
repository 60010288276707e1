#include "ui/adslots/adslot.h"

#include "ui/common/widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>

namespace ql::ui {

namespace {

constexpr QSize kPictureSize(88, 31);

} // namespace

QPixmap vacantSlotPicture()
{
    return QPixmap(QStringLiteral(":/adslots/vacant.gif"));
}

AdSlot::AdSlot(const QString &pictureName, const QString &linkName, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = named(new QLabel, pictureName);
    m_picture->setFixedSize(kPictureSize);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setFrameShape(QFrame::NoFrame);
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
    m_link = named(new QLabel(this), linkName);
    m_link->setVisible(false);
}

void AdSlot::fill(const QByteArray &picture, const QString &link)
{
    m_link->setText(link);
    QPixmap pixmap;
    if (pixmap.loadFromData(picture))
        m_picture->setPixmap(pixmap.size() == kPictureSize
                ? pixmap
                : pixmap.scaled(kPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else // a picture that never came (404, an error page) still leaves something to click
        m_picture->setPixmap(vacantSlotPicture());
}

void AdSlot::showVacant(const QString &contactAddress)
{
    m_link->setText(contactAddress);
    m_picture->setPixmap(vacantSlotPicture());
}

QString AdSlot::link() const
{
    return m_link->text();
}

bool AdSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        emit opened(link());
    return QWidget::eventFilter(watched, event);
}

} // namespace ql::ui
