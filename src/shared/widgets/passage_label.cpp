/*
 * Turns a list of styled passages into one escaped HTML fragment and shows it in a rich-text,
 * word-wrapped, mouse-selectable label. spanStyle maps each passage style to inline CSS. toHtml
 * wraps each passage that has a style in its own span and leaves plain passages bare.
 */
#include "passage_label.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"

namespace {

QString spanStyle(PassageStyle style)
{
    switch (style) {
    case PassageStyle::Plain:
        return {};
    case PassageStyle::Bold:
        return QStringLiteral("font-weight:700;");
    case PassageStyle::Heading3:
        // The heading size comes from the theme's h3 font, so headings follow the style's pixel
        // size rather than a fixed number.
        return QStringLiteral("font-size:%1px;font-weight:600;").arg(OrvixStyle::h3().pixelSize());
    case PassageStyle::Heading4:
        return QStringLiteral("font-size:%1px;font-weight:600;").arg(OrvixStyle::h4().pixelSize());
    case PassageStyle::Mark:
        // A colour emoji keeps its own colours; a font that draws the symbol plainly draws it green.
        return QStringLiteral("color:%1;").arg(QColor(SemanticColors::success).name());
    }
    // This is reached only for a value outside the enum's listed cases. Such a value is shown as
    // plain text.
    return {};
}

} // namespace

PassageLabel::PassageLabel(const PageText &text, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("passageLabel"));
    OrvixStyle::apply(this, OrvixStyle::text(), SurfaceColors::text());
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(toHtml(text));
}

QString PassageLabel::toHtml(const PageText &text)
{
    // pre-wrap keeps runs of spaces that HTML would otherwise collapse, while still wrapping long
    // lines.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap;\">");
    for (const TextPassage &passage : text) {
        // The text is escaped before newlines become <br>, so that tag is the only markup produced
        // from the text. For example, "a<b" followed by a newline and "c" in Bold gives <span
        // style="font-weight:700;">a&lt;b<br>c</span>.
        QString escaped = passage.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        const QString style = spanStyle(passage.style);
        if (style.isEmpty())
            html += escaped;
        else
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }
    return html + QStringLiteral("</div>");
}
