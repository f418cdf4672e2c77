#pragma once

#include <QWidget>

class HeaderCard;

// The collapsible card around every dashboard panel and history chart: a clickable title and a
// body 255 px high while open (a panel with more to show may ask for more), 10 px while closed. The content
// stays alive (and keeps its state) while the card is closed; it is only hidden.
class InformationCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOpenBodyHeight = 255;
    static constexpr int kClosedBodyHeight = 10;

    InformationCard(const QString &title, QWidget *content, bool startExpanded, QWidget *parent = nullptr);

    bool isHide() const { return m_isHide; }
    // The body's height while open; kOpenBodyHeight unless the content asks for more.
    void setOpenBodyHeight(int height);
    void stateHide();
    HeaderCard *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QWidget *content() const { return m_content; }

private:
    void refresh();

    bool m_isHide;
    HeaderCard *m_header;
    QWidget *m_body;
    QWidget *m_content;
    int m_openBodyHeight = kOpenBodyHeight;
};
