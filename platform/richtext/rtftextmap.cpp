#include "platform/richtext/rtftextmap.h"

#include "platform/richtext/rtflexer.h"

namespace veld::rtf {

std::vector<VisibleChar> VisibleText(QStringView rtf) {
    std::vector<VisibleChar> out;
    std::vector<bool> hidden{false}; // one entry per open group
    std::vector<int> uc{1};
    bool fresh = false, star = false;
    int skipFallback = 0;
    Lexer lexer(rtf);
    auto add = [&](QChar c, const Token& t, bool isText) {
        if (!hidden.back())
            out.push_back({c, t.start, t.end, isText});
    };
    // A \uN's fallback characters belong to its character's source.
    auto skipFallbackChar = [&](const Token& t) {
        --skipFallback;
        if (!out.empty() && out.back().end == t.start)
            out.back().end = t.end;
    };
    for (;;) {
        // The plain characters of a hidden group (a picture's data) show nothing.
        if (hidden.back() && skipFallback == 0)
            lexer.TakePlain();
        const Token t = lexer.Next();
        if (t.kind == Token::End) {
            if (lexer.AtEnd())
                break;
            continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            hidden.push_back(hidden.back());
            uc.push_back(uc.back());
            fresh = true;
            star = false;
            skipFallback = 0;
            break;
        case Token::GroupClose:
            if (hidden.size() > 1) {
                hidden.pop_back();
                uc.pop_back();
            }
            star = false;
            skipFallback = 0;
            break;
        case Token::Word: {
            const QStringView w = t.word;
            if (w == u"bin") {
                lexer.TakeRaw(std::max(t.param, 0));
            } else if ((fresh || star) && w != u"shppict" &&
                       (star || w == u"fonttbl" || w == u"colortbl" || w == u"pict" ||
                        IsSkippedDestination(w))) {
                hidden.back() = true;
            } else if (w == u"par" || w == u"line" || w == u"sect" || w == u"page" || w == u"row") {
                add(u'\n', t, false);
            } else if (w == u"tab" || w == u"cell") {
                add(u'\t', t, false);
            } else if (w == u"u" && t.hasParam) {
                add(QChar(static_cast<char16_t>((t.param % 65536 + 65536) % 65536)), t, true);
                skipFallback = uc.back();
            } else if (w == u"uc") {
                uc.back() = std::clamp(t.param, 0, 10);
            }
            fresh = false;
            star = false;
            break;
        }
        case Token::Symbol:
            if (t.ch == u'*') {
                star = true;
            } else if (skipFallback > 0) {
                skipFallbackChar(t);
            } else if (t.ch == u'\\' || t.ch == u'{' || t.ch == u'}') {
                add(t.ch, t, true);
            } else if (t.ch == u'~') {
                add(QChar(0x00A0), t, true);
            } else if (t.ch == u'\r' || t.ch == u'\n') {
                add(u'\n', t, false);
            }
            break;
        case Token::HexByte:
            if (skipFallback > 0)
                skipFallbackChar(t);
            else
                add(CharOfByte(t.byte), t, true);
            break;
        case Token::Char:
            if (skipFallback > 0)
                skipFallbackChar(t);
            else if (t.ch != u'\r' && t.ch != u'\n')
                add(t.ch, t, true);
            break;
        case Token::End:
            break;
        }
    }
    return out;
}

} // namespace veld::rtf
