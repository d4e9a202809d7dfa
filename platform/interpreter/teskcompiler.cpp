#include "platform/interpreter/teskprinter.h"
#include "platform/interpreter/teskprogram.h"

namespace tesk {

namespace {

class Compiler {
public:
    explicit Compiler(Program& p) : m_p(p) {}

    void Sequence(const Seq& seq) {
        if (seq.empty()) {
            Emit(Op::Push);
            return;
        }
        for (size_t i = 0; i < seq.size(); ++i) {
            Statement(seq[i]);
            if (i + 1 < seq.size())
                Emit(Op::Pop);
        }
    }

    int Emit(Op op, int a = 0, QString s = {}, Value v = {}) {
        m_p.code.push_back(Instr{op, a, std::move(s), std::move(v), {}});
        return static_cast<int>(m_p.code.size()) - 1;
    }

private:
    void EmitPath(Op op, int a, const QStringList& path) {
        const int at = Emit(op, a, path.join(u'.'));
        m_p.code[at].path = path;
    }

    int Text(const QString& text) {
        m_p.statements.append(text);
        return static_cast<int>(m_p.statements.size()) - 1;
    }

    void Statement(const Stmt& stmt) {
        switch (stmt.kind) {
        case Stmt::Static:
            Emit(Op::Step, Text(PrintStmt(stmt)));
            for (const QString& name : stmt.names)
                Emit(Op::Static, 0, name);
            Emit(Op::Push);
            return;
        case Stmt::Assign:
            Emit(Op::Step, Text(PrintStmt(stmt)));
            Expression(*stmt.expr);
            Emit(Op::Store, 0, stmt.names.first());
            return;
        case Stmt::Eval:
            // if and for count their tests as steps, not themselves.
            if (stmt.expr->kind != Expr::If && stmt.expr->kind != Expr::For)
                Emit(Op::Step, Text(PrintStmt(stmt)));
            Expression(*stmt.expr);
            return;
        }
    }

    // The dotted names of a member chain that starts at a bare name, or empty.
    static QStringList Path(const Expr& e) {
        if (e.kind == Expr::Name)
            return {e.name};
        if (e.kind == Expr::Member) {
            QStringList base = Path(*e.base);
            if (!base.isEmpty())
                base.append(e.name);
            return base;
        }
        return {};
    }

    void Arguments(const std::vector<ExprPtr>& args) {
        for (const ExprPtr& a : args)
            Expression(*a);
    }

    void Expression(const Expr& e) {
        switch (e.kind) {
        case Expr::Literal:
            Emit(Op::Push, 0, {}, e.literal);
            return;
        case Expr::Name:
            Emit(Op::Load, 0, e.name);
            return;
        case Expr::Member: {
            const QStringList path = Path(e);
            if (!path.isEmpty()) {
                EmitPath(Op::LoadPath, 0, path);
                return;
            }
            Expression(*e.base);
            Emit(Op::Member, 0, e.name);
            return;
        }
        case Expr::Call:
            Arguments(e.args);
            Emit(Op::Call, static_cast<int>(e.args.size()), e.name);
            return;
        case Expr::MemberCall: {
            QStringList path = Path(*e.base);
            if (!path.isEmpty()) {
                path.append(e.name);
                Arguments(e.args);
                EmitPath(Op::CallPath, static_cast<int>(e.args.size()), path);
                return;
            }
            Expression(*e.base);
            Arguments(e.args);
            Emit(Op::CallMember, static_cast<int>(e.args.size()), e.name);
            return;
        }
        case Expr::Negate:
            Expression(*e.base);
            Emit(Op::Negate);
            return;
        case Expr::Binary:
            Expression(*e.left);
            Expression(*e.right);
            Emit(Op::Binary, static_cast<int>(e.op));
            return;
        case Expr::If: {
            Emit(Op::TestStep, Text(QStringLiteral("if(") + PrintExpr(*e.cond) + u')'));
            Expression(*e.cond);
            const int toElse = Emit(Op::JumpIfFalse);
            Sequence(e.thenSeq);
            const int toEnd = Emit(Op::Jump);
            m_p.code[toElse].a = Here();
            Sequence(e.elseSeq);
            m_p.code[toEnd].a = Here();
            return;
        }
        case Expr::For: {
            Sequence(e.init);
            Emit(Op::Pop);
            Emit(Op::Push); // the loop's value: its body's last value
            const int test = Here();
            Emit(Op::TestStep, Text(QStringLiteral("for(") + PrintExpr(*e.cond) + u')'));
            Expression(*e.cond);
            const int toEnd = Emit(Op::JumpIfFalse);
            Sequence(e.body);
            Emit(Op::ReplaceUnder);
            Sequence(e.step);
            Emit(Op::Pop);
            Emit(Op::Jump, test);
            m_p.code[toEnd].a = Here();
            return;
        }
        }
    }

    int Here() const { return static_cast<int>(m_p.code.size()); }

    Program& m_p;
};

} // namespace

std::shared_ptr<const Program> CompileScript(const Seq& seq, const QString& staticsKey) {
    auto p = std::make_shared<Program>();
    p->staticsKey = staticsKey;
    Compiler c(*p);
    c.Sequence(seq);
    c.Emit(Op::Return);
    return p;
}

std::shared_ptr<const Function> CompileFunction(const FunctionDef& def) {
    auto p = std::make_shared<Program>();
    p->params = def.params;
    p->isFunction = true;
    p->staticsKey = QStringLiteral("Function ") + def.name + u'(' +
                    def.params.join(QStringLiteral(", ")) + QStringLiteral(")\n") +
                    PrintSeq(def.body);
    Compiler c(*p);
    c.Sequence(def.body);
    c.Emit(Op::Return);
    auto f = std::make_shared<Function>();
    f->name = def.name;
    f->program = std::move(p);
    return f;
}

} // namespace tesk
