#include "platform/richtext/rtftextmap.h"

#include "platform/richtext/rtflexer.h"

#include <algorithm>

namespace veld::rtf {

namespace {
// The words the map looks at, their lengths known when compiled.
constexpr QStringView kBin = u"bin", kShppict = u"shppict", kFonttbl = u"fonttbl",
                      kColortbl = u"colortbl", kPict = u"pict", kPar = u"par", kLine = u"line",
                      kSect = u"sect", kPage = u"page", kRow = u"row", kTab = u"tab",
                      kCell = u"cell", kU = u"u", kUc = u"uc";
} // namespace

std::vector<VisibleChar> VisibleText(QStringView rtf) {
    std::vector<VisibleChar> out;
    VisibleText(rtf, out);
    return out;
}

void VisibleText(QStringView rtf, std::vector<VisibleChar>& out) {
    out.clear();
    // Every shown character takes at least one source character.
    out.reserve(std::min<qsizetype>(rtf.size(), 4096));
    std::vector<char> hidden{false}; // one entry per open group
    std::vector<int> uc{1};
    bool fresh = false, star = false;
    int skipFallback = 0;
    Lexer lexer(rtf);
    const auto add = [&](QChar c, const Token& t, bool isText) __attribute__((always_inline)) {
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
        // The plain characters of a hidden group (a picture's data) show nothing;
        // those of shown text are taken as one run, each its own character.
        if (skipFallback == 0) {
            const qsizetype from = lexer.Position();
            const QStringView run = lexer.TakePlain();
            if (!hidden.back()) {
                for (qsizetype k = 0; k < run.size(); ++k) {
                    if (run[k] != u'\r' && run[k] != u'\n')
                        out.push_back({run[k], from + k, from + k + 1, true});
                }
            }
        }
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
            if (w == kBin) {
                lexer.TakeRaw(std::max(t.param, 0));
            } else if ((fresh || star) && w != kShppict &&
                       (star || w == kFonttbl || w == kColortbl || w == kPict ||
                        IsSkippedDestination(w))) {
                hidden.back() = true;
            } else if (w == kPar || w == kLine || w == kSect || w == kPage || w == kRow) {
                add(u'\n', t, false);
            } else if (w == kTab || w == kCell) {
                add(u'\t', t, false);
            } else if (w == kU && t.hasParam) {
                add(QChar(static_cast<char16_t>((t.param % 65536 + 65536) % 65536)), t, true);
                skipFallback = uc.back();
            } else if (w == kUc) {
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
}

} // namespace veld::rtf
