/*
 * Parses script text into trees of statements and expressions by recursive descent. The text is
 * tokenized whole first, then one cursor walks the tokens, looking at most two ahead. A sequence
 * reads statements, a statement reads expressions, and an expression descends through comparison,
 * sum, product, unary minus and member access to a primary, which leads back to expressions for
 * parentheses and arguments and to sequences for the branches of if and for. Syntax errors leave
 * as exceptions, so no partial tree is returned; the header check alone turns them into false.
 */
#include "platform/interpreter/teskparser.h"

#include "platform/interpreter/tesklexer.h"
#include "platform/interpreter/teskscripterror.h"

namespace tesk {

namespace {

// Needs an identifier token, so a quoted text or a bracketed name spelled like a keyword is never
// taken for one.
bool IsWord(const Token& t, const char16_t* word) {
    return t.kind == Token::Identifier &&
           t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

bool IsReserved(const QString& name) {
    static const QStringList words = {QStringLiteral("if"),     QStringLiteral("for"),
                                      QStringLiteral("Static"), QStringLiteral("True"),
                                      QStringLiteral("False"),  QStringLiteral("Function"),
                                      QStringLiteral("End")};
    return words.contains(name, Qt::CaseInsensitive);
}

// Deeper nesting is refused, so that parsing, compiling, printing and freeing the
// tree (which recurse) stay far from the end of the stack whatever the script holds.
// Every recursion of the parser passes through an expression or a unary minus, so
// counting those bounds the tree's depth.
constexpr int kMaxNesting = 400;

// One parser serves one parse: the cursor and the nesting count are shared by its methods and are
// not reset. The token list must end in an End token, since the loops stop there and the cursor
// never moves past the last token.
class Parser {
public:
    explicit Parser(const QString& script) : m_tokens(Tokenize(script)) {}

    Seq Script() {
        Seq seq = Sequence(Context::TopLevel);
        if (Cur().kind != Token::End)
            Fail(QStringLiteral("unexpected %1").arg(Describe(Cur())));
        return seq;
    }

    // With a header, the code begins directly with that function's body, and further definitions
    // may follow it. Without one, everything except separators and line ends must stand inside a
    // Function definition.
    std::vector<FunctionDef> Functions(const FunctionDef* header) {
        std::vector<FunctionDef> defs;
        if (header) {
            FunctionDef first{header->name, header->params, Sequence(Context::Module)};
            EndOfFunction();
            defs.push_back(std::move(first));
        }
        SkipSeparators();
        while (Cur().kind != Token::End) {
            if (!IsWord(Cur(), u"Function"))
                Fail(QStringLiteral("code outside a function; begin it with Function Name()"));
            Advance();
            FunctionDef def;
            Header(&def.name, &def.params);
            def.body = Sequence(Context::Module);
            EndOfFunction();
            defs.push_back(std::move(def));
            SkipSeparators();
        }
        return defs;
    }

    // name ( [param {, param}] ) and the end of its line.
    void Header(QString* name, QStringList* params) {
        if (Cur().kind != Token::Identifier || IsReserved(Cur().text))
            Fail(QStringLiteral("a function name was expected"));
        *name = Advance().text;
        Expect(Token::LParen, "(");
        if (Cur().kind != Token::RParen) {
            while (true) {
                if (Cur().kind != Token::Identifier || IsReserved(Cur().text))
                    Fail(QStringLiteral("a parameter name was expected"));
                // Each parameter is its own variable of the function.
                if (params->contains(Cur().text, Qt::CaseInsensitive))
                    Fail(QStringLiteral("the parameter %1 is named twice").arg(Cur().text));
                params->append(Advance().text);
                if (Cur().kind != Token::Comma)
                    break;
                Advance();
            }
        }
        Expect(Token::RParen, ")");
        // The line end is checked but not consumed; whoever reads on, the body's sequence or
        // AtEnd, skips it.
        if (Cur().kind != Token::End && Cur().kind != Token::Newline &&
            Cur().kind != Token::Separator)
            Fail(QStringLiteral("unexpected %1 after the function header").arg(Describe(Cur())));
    }

    bool AtEnd() {
        SkipSeparators();
        return Cur().kind == Token::End;
    }

private:
    // Says what ends a sequence besides the end of the script: nothing more at top level, the next
    // Function or End Function in a module, a comma or closing parenthesis in a branch of if or
    // for.
    enum class Context { TopLevel, Module, Branch };

    // The line reported is that of the current token, so a check has to fail before the cursor
    // moves past the offending token.
    [[noreturn]] void Fail(const QString& what) const {
        Raise(kErrSyntax, QStringLiteral("Syntax error in line %1: %2").arg(Cur().line).arg(what));
    }

    static QString Describe(const Token& t) {
        switch (t.kind) {
        case Token::End:
            return QStringLiteral("end of script");
        case Token::Newline:
            return QStringLiteral("line end");
        case Token::Text:
            return QStringLiteral("text %1").arg(QuoteText(t.text));
        default:
            return QStringLiteral("'%1'").arg(t.text);
        }
    }

    const Token& Cur() const { return m_tokens[m_pos]; }
    // Clamped to the last token, so looking ahead near the end of the script yields End instead of
    // reading out of bounds.
    const Token& Ahead(size_t n) const {
        return m_tokens[std::min(m_pos + n, m_tokens.size() - 1)];
    }
    // Returns the token just passed. The reference outlives the move because the token list is not
    // changed after construction. At the last token the cursor stays put, so Cur remains valid.
    const Token& Advance() {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    void Expect(Token::Kind kind, const char* what) {
        if (Cur().kind != kind)
            Fail(QStringLiteral("'%1' expected instead of %2")
                     .arg(QLatin1String(what), Describe(Cur())));
        Advance();
    }
    void SkipSeparators() {
        while (Cur().kind == Token::Separator || Cur().kind == Token::Newline)
            Advance();
    }

    // End counts only when Function is the very next token. A lone End goes on to be parsed as a
    // statement and is refused there as a reserved word.
    bool AtFunctionBoundary() const {
        return IsWord(Cur(), u"Function") ||
               (IsWord(Cur(), u"End") && IsWord(Ahead(1), u"Function"));
    }

    // Called after a module sequence, which stops at a boundary or at the end of the script, so an
    // End here is known to be followed by Function and both can be passed unchecked. End Function
    // is optional: the next Function or the end of the script closes a body too.
    void EndOfFunction() {
        if (IsWord(Cur(), u"End")) {
            Advance();
            Advance();
        }
    }

    // Leaves the token that ended it for the caller to check. Repeated separators are skipped, and
    // a sequence without statements is valid and comes back empty.
    Seq Sequence(Context context) {
        Seq seq;
        while (true) {
            SkipSeparators();
            const Token& t = Cur();
            if (t.kind == Token::End)
                break;
            if (context == Context::Branch && (t.kind == Token::Comma || t.kind == Token::RParen))
                break;
            if (context == Context::Module && AtFunctionBoundary())
                break;
            seq.push_back(Statement());
            const Token& after = Cur();
            // Two statements need a separator or line end between them. In a module this holds
            // before End Function as well: placed on the same line right after a statement, it is
            // refused.
            const bool ends = after.kind == Token::End || after.kind == Token::Separator ||
                              after.kind == Token::Newline ||
                              (context == Context::Branch &&
                               (after.kind == Token::Comma || after.kind == Token::RParen));
            if (!ends)
                Fail(QStringLiteral("unexpected %1 after a statement").arg(Describe(after)));
        }
        return seq;
    }

    Stmt Statement() {
        Stmt stmt;
        // Tested before the plain Static form, which would take the function's name for a variable
        // and then stop at the parenthesis. The names list holds the function first, then its
        // variable.
        if (IsWord(Cur(), u"Static") && Ahead(1).kind == Token::Identifier &&
            Ahead(2).kind == Token::LParen) {
            // Static Name().x = expr: a Static value of a module function.
            Advance();
            if (IsReserved(Cur().text))
                Fail(QStringLiteral("a function name was expected after Static"));
            stmt.kind = Stmt::FunctionStatic;
            stmt.names.append(Advance().text);
            Expect(Token::LParen, "(");
            Expect(Token::RParen, ")");
            Expect(Token::Dot, ".");
            if (Cur().kind != Token::Identifier || IsReserved(Cur().text))
                Fail(QStringLiteral("a variable name was expected after '.'"));
            stmt.names.append(Advance().text);
            if (Cur().kind != Token::Operator || Cur().text != u"=")
                Fail(QStringLiteral("'=' expected instead of %1").arg(Describe(Cur())));
            Advance();
            stmt.expr = Expression();
            return stmt;
        }
        if (IsWord(Cur(), u"Static")) {
            Advance();
            stmt.kind = Stmt::Static;
            // Commas here belong to the list of names, even in a branch: in if(c, Static a, b)
            // both a and b are declared and there is no else part.
            while (true) {
                if (Cur().kind != Token::Identifier || IsReserved(Cur().text))
                    Fail(QStringLiteral("a variable name was expected after Static"));
                stmt.names.append(Advance().text);
                if (Cur().kind != Token::Comma)
                    break;
                Advance();
            }
            return stmt;
        }
        // Needs a plain identifier directly followed by a single '='. So a == 1 is evaluated as a
        // comparison, and a bracketed name cannot be assigned.
        if (Cur().kind == Token::Identifier && Ahead(1).kind == Token::Operator &&
            Ahead(1).text == u"=") {
            if (IsReserved(Cur().text))
                Fail(QStringLiteral("%1 cannot be assigned").arg(Cur().text));
            stmt.kind = Stmt::Assign;
            stmt.names.append(Advance().text);
            Advance();
            stmt.expr = Expression();
            return stmt;
        }
        stmt.kind = Stmt::Eval;
        stmt.expr = Expression();
        return stmt;
    }

    // Adds `op right` to the chain that `left` starts (a new chain unless left is
    // one already being built).
    static void Chain(ExprPtr& left, bool& building, BinaryOp op, ExprPtr right) {
        // Operators of one level share a node: 10 - 4 - 3 becomes base 10 with the links -4 and
        // -3, so a long sum adds no depth to the tree. The flag belongs to the calling loop, so in
        // (1 + 2) * 3 the parenthesised chain stays a node of its own and becomes the base of a
        // new one.
        if (!building) {
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Binary;
            e->base = std::move(left);
            left = std::move(e);
            building = true;
        }
        Link link;
        link.op = op;
        link.operand = std::move(right);
        left->links.push_back(std::move(link));
    }

    // Counts how deep the parser has recursed into nested expressions: each
    // parenthesis, argument, if/for part and unary minus is a level; a statement's
    // own expression is none.
    struct Nesting {
        explicit Nesting(Parser& p) : parser(p) {
            // The extra one is the statement's own expression: 400 nested parentheses bring the
            // count to 401 and pass, the 401st fails. When this throws, the destructor does not
            // run and the count stays raised, so the parser must not be used after an error.
            if (++parser.m_nesting > kMaxNesting + 1)
                parser.Fail(QStringLiteral("the expression is nested too deeply"));
        }
        ~Nesting() { --parser.m_nesting; }
        Parser& parser;
    };

    // Comparisons bind loosest, with a whole sum on either side: a + 1 < b * 2 compares the sum
    // with the product. An operator that is no comparison is left to the caller.
    ExprPtr Expression() {
        const Nesting nesting(*this);
        ExprPtr left = Sum();
        bool building = false;
        while (Cur().kind == Token::Operator) {
            const QString& op = Cur().text;
            BinaryOp bop;
            if (op == u"==")
                bop = BinaryOp::Equal;
            else if (op == u"!=" || op == u"<>")
                bop = BinaryOp::NotEqual;
            else if (op == u"<")
                bop = BinaryOp::Less;
            else if (op == u"<=")
                bop = BinaryOp::LessEqual;
            else if (op == u">")
                bop = BinaryOp::Greater;
            else if (op == u">=")
                bop = BinaryOp::GreaterEqual;
            else if (op == u"=")
                Fail(QStringLiteral(
                    "'=' assigns only at the start of a statement; compare with '=='"));
            else
                break;
            Advance();
            Chain(left, building, bop, Sum());
        }
        return left;
    }

    // Each operand is a whole product, so in 2 + 3 * 4 the link +3 * 4 carries the product as its
    // operand.
    ExprPtr Sum() {
        ExprPtr left = Product();
        bool building = false;
        while (Cur().kind == Token::Operator && (Cur().text == u"+" || Cur().text == u"-")) {
            const BinaryOp op = Advance().text == u"+" ? BinaryOp::Add : BinaryOp::Subtract;
            Chain(left, building, op, Product());
        }
        return left;
    }

    ExprPtr Product() {
        ExprPtr left = Unary();
        bool building = false;
        while (Cur().kind == Token::Operator && (Cur().text == u"*" || Cur().text == u"/")) {
            const BinaryOp op = Advance().text == u"*" ? BinaryOp::Multiply : BinaryOp::Divide;
            Chain(left, building, op, Unary());
        }
        return left;
    }

    // Minus binds tighter than '*' but looser than '.', so -a.b negates the member's value. It
    // recurses without passing through Expression, hence its own nesting level; a long row of
    // minus signs would otherwise escape the limit.
    ExprPtr Unary() {
        if (Cur().kind == Token::Operator && Cur().text == u"-") {
            const Nesting nesting(*this);
            Advance();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Negate;
            e->base = Unary();
            return e;
        }
        return Postfix();
    }

    // A row of members becomes one node: a.b.c(1) has base a and the links b and c, the latter
    // with one argument. Without a dot the primary is returned unwrapped.
    ExprPtr Postfix() {
        ExprPtr e = Primary();
        if (Cur().kind != Token::Dot)
            return e;
        auto chain = std::make_unique<Expr>();
        chain->kind = Expr::Postfix;
        chain->base = std::move(e);
        while (Cur().kind == Token::Dot) {
            Advance();
            if (Cur().kind != Token::Identifier)
                Fail(QStringLiteral("a name was expected after '.'"));
            Link link;
            // Reserved words are not refused here, so a member may be named End or For.
            link.name = Advance().text;
            if (Cur().kind == Token::LParen) {
                // The flag keeps a.b() apart from a.b, since both have no arguments.
                link.call = true;
                link.args = Arguments();
            }
            chain->links.push_back(std::move(link));
        }
        return chain;
    }

    // An empty pair of parentheses gives no arguments, but a comma must be followed by another
    // expression, so f(1,) is an error.
    std::vector<ExprPtr> Arguments() {
        Expect(Token::LParen, "(");
        std::vector<ExprPtr> args;
        if (Cur().kind != Token::RParen) {
            while (true) {
                args.push_back(Expression());
                if (Cur().kind != Token::Comma)
                    break;
                Advance();
            }
        }
        Expect(Token::RParen, ")");
        return args;
    }

    ExprPtr Primary() {
        auto e = std::make_unique<Expr>();
        const Token& t = Cur();
        switch (t.kind) {
        case Token::Number:
            e->literal = Value::Number(Advance().number);
            return e;
        case Token::Text:
            e->literal = Value::Text(Advance().text);
            return e;
        // A bracketed name skips the keyword checks below, and a parenthesis after it does not
        // make it a call.
        case Token::BracketName:
            e->kind = Expr::Name;
            e->name = Advance().text;
            return e;
        // Parentheses leave no node behind: (5) gives the same tree as 5.
        case Token::LParen: {
            Advance();
            ExprPtr inner = Expression();
            Expect(Token::RParen, ")");
            return inner;
        }
        case Token::Identifier:
            break;
        default:
            Fail(QStringLiteral("unexpected %1").arg(Describe(t)));
        }
        if (IsWord(t, u"True") || IsWord(t, u"False")) {
            e->literal = Value::Boolean(IsWord(Advance(), u"True"));
            return e;
        }
        // Without a parenthesis right after them, if and for fall through to the reserved word
        // check and are refused.
        if (IsWord(t, u"if") && Ahead(1).kind == Token::LParen)
            return If();
        if (IsWord(t, u"for") && Ahead(1).kind == Token::LParen)
            return For();
        if (IsReserved(t.text))
            Fail(QStringLiteral("unexpected %1").arg(Describe(t)));
        e->name = Advance().text;
        e->kind = Expr::Name;
        if (Cur().kind == Token::LParen) {
            e->kind = Expr::Call;
            e->args = Arguments();
        }
        return e;
    }

    // Primary has already seen the keyword and its parenthesis, so both are passed unchecked. The
    // condition is an expression, the branches are sequences. A missing else part and an empty one
    // give the same tree.
    ExprPtr If() {
        Advance();
        Advance();
        auto e = std::make_unique<Expr>();
        e->kind = Expr::If;
        e->cond = Expression();
        Expect(Token::Comma, ",");
        e->thenSeq = Sequence(Context::Branch);
        if (Cur().kind == Token::Comma) {
            Advance();
            e->elseSeq = Sequence(Context::Branch);
        }
        Expect(Token::RParen, ")");
        return e;
    }

    // All three commas are required, though the first, third and last part may be empty. In for(i
    // = 0, i < 3, i = i + 1, f(i)) they are read as init, condition, step and body.
    ExprPtr For() {
        Advance();
        Advance();
        auto e = std::make_unique<Expr>();
        e->kind = Expr::For;
        e->init = Sequence(Context::Branch);
        Expect(Token::Comma, ",");
        e->cond = Expression();
        Expect(Token::Comma, ",");
        e->step = Sequence(Context::Branch);
        Expect(Token::Comma, ",");
        e->body = Sequence(Context::Branch);
        Expect(Token::RParen, ")");
        return e;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_nesting = 0;
};

// Accepts a plain literal, a number with one minus before it, and an if whose literal condition is
// False and whose branches are both empty. Anything computed is refused, even from constants: 1 +
// 2 is a Binary node, and in --5 the outer minus has no literal beneath it.
bool IsLiteral(const Expr& e) {
    if (e.kind == Expr::Literal)
        return true;
    if (e.kind == Expr::If)
        return e.cond->kind == Expr::Literal && e.cond->literal == Value::Boolean(false) &&
               e.thenSeq.empty() && e.elseSeq.empty();
    return e.kind == Expr::Negate && e.base->kind == Expr::Literal && e.base->literal.IsNumber();
}

} // namespace

Seq ParseScript(const QString& script) {
    return Parser(script).Script();
}

std::vector<FunctionDef> ParseFunctions(const QString& code, const FunctionDef* header) {
    return Parser(code).Functions(header);
}

// False when the text is no header or when anything but separators follows it. The parser is built
// inside the try so that script errors from tokenizing count as well. The name and some parameters
// may already be written on failure. The list should come in empty, as names already in it count
// as duplicates.
bool ParseHeader(const QString& text, QString* name, QStringList* params) {
    try {
        Parser parser(text);
        parser.Header(name, params);
        return parser.AtEnd();
    } catch (const TeskScriptError&) {
        return false;
    }
}

// True for a Static declaration and for assigning a literal: x = -3 counts, x = y does not. Static
// is answered first because the parser gives such a statement no expression to look at.
bool IsCarriedState(const Stmt& stmt) {
    if (stmt.kind == Stmt::Static)
        return true;
    return (stmt.kind == Stmt::Assign || stmt.kind == Stmt::FunctionStatic) &&
           IsLiteral(*stmt.expr);
}

} // namespace tesk
