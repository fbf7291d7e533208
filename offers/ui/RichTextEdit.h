#pragma once
#include <QDialog>
#include <QWidget>

class QAction;
class QTextEdit;

// A rich text with its tool bar: "Tučné" (Ctrl+B), "Kurzíva" (Ctrl+I), "Podtržení" (Ctrl+U),
// "Písmo" (font name, size, style and writing system of the selection) and "Barva písma"; the
// tools work while the text has the focus. The text is kept as Qt rich-text HTML.
class RichTextEdit : public QWidget
{
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget *parent = nullptr);

    QString html() const;
    void setHtml(const QString &html);
    // No text without the formatting.
    bool isEmptyText() const;
    void setReadOnly(bool readOnly);
    QTextEdit *editor() const { return m_edit; }

signals:
    void changed();

private:
    void updateTools();
    void chooseFont();
    void chooseColour();

    QTextEdit *m_edit;
    QAction *m_bold, *m_italic, *m_underline, *m_font, *m_colour;
};

// "Editor": one rich text with the tool bar, OK and Storno.
class RichTextDialog : public QDialog
{
    Q_OBJECT
public:
    RichTextDialog(const QString &html, QWidget *parent = nullptr);
    QString html() const;

private:
    RichTextEdit *m_text;
};
