#pragma once
// The page "广告支持" of the plan tabs: the maker's page in the browser box 超文本浏览框2. Its
// address arrives in the hidden edit box 编辑框4; every change of that text loads it.

#include <QWidget>

class QLineEdit;

namespace ql::ui {

class BrowserBox;

class AdSupportPage : public QWidget {
    Q_OBJECT
public:
    explicit AdSupportPage(QWidget *parent = nullptr);

    BrowserBox *browser() const { return m_box; }

public slots:
    // Writes `address` into 编辑框4, which loads it when it differs from the text there.
    void setAddress(const QString &address);

private:
    QLineEdit *m_address = nullptr;
    BrowserBox *m_box = nullptr;
};

} // namespace ql::ui
