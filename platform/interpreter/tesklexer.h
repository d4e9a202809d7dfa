#pragma once
// Splits script text into tokens. "<CRLF>" and "<PAREN>" outside a text opened
// by a double quote stand for a line break and a double quote (the one-line
// script form); a text opened by a double quote is taken verbatim to its close.

#include <QString>
#include <vector>

namespace tesk {

struct Token {
    enum Kind {
        Number,
        Text,
        Identifier,
        BracketName, // [SPELLTARGET]: a data name written in brackets
        Operator,    // + - * / == != <> < <= > >= =
        Separator,   // : ;
        Newline,     // a line end outside parentheses
        Comma,
        LParen,
        RParen,
        Dot,
        End,
    };
    Kind kind = End;
    QString text; // identifier, bracket name with brackets, operator, decoded text
    double number = 0;
    int line = 1;
};

// Raises a syntax error (with the line) for an unterminated text or bracket name
// or a character that starts no token.
std::vector<Token> Tokenize(const QString& script);

} // namespace tesk
