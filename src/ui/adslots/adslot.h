#pragma once
// One advertisement slot: a picture box (图片框N / 图N) and its link box (超N / 超qN). A click
// on the picture opens the link's address in the web browser.

#include <QLabel>

namespace ql::ui {

class AdSlot : public QWidget {
    Q_OBJECT
public:
    AdSlot(const QString &pictureName, const QString &linkName, QWidget *parent = nullptr);

    // The advertiser's picture and link. An answer that is no image (a missing picture) shows
    // the vacant picture instead, still leading to the advertiser's link.
    void fill(const QByteArray &picture, const QString &link);
    // The vacant look: the program's own picture and the contact address.
    void showVacant(const QString &contactAddress);
    QString link() const;

signals:
    // The picture was clicked; `address` is the slot's link.
    void opened(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_picture;
    QLabel *m_link; // holds the address; not shown
};

// The vacant-slot picture, 88 × 31.
QPixmap vacantSlotPicture();

} // namespace ql::ui
