/*
 * Rewrites T-SQL text into SQLite syntax. It tokenizes the text with TokenizeSql, folds the tokens
 * into a tree in which each parenthesised part is one node, rewrites that tree, and renders the
 * tokens back as text. Translator::Translate handles each level after its groups. At each level it
 * resolves database qualifiers, replaces ISNULL, GETDATE and CONVERT calls, turns "+" chains that
 * have a text operand into "||", and moves TOP n into a LIMIT clause. That order lets the
 * concatenation step recognise IFNULL, CAST and substr calls produced by the earlier steps.
 * Generated syntax is parsed back into nodes, and every failure raises EDatabaseError carrying the
 * whole statement.
 */
#include "platform/ado/SqlDialect.h"

#include "platform/ado/DatabaseError.h"
#include "platform/ado/SqlLexer.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ado {
namespace {

// The tokens as a tree: every parenthesised part is one group node whose
// children are the tokens between the parentheses.
struct Node {
    // For a group node the token is only a "(" placeholder; the content lives in children.
    SqlToken token;
    bool group = false;
    std::vector<Node> children;

    static Node Leaf(TokenKind kind, std::string text) { return Node{{kind, std::move(text)}, false, {}}; }
    static Node Group(std::vector<Node> children) { return Node{{TokenKind::Symbol, "("}, true, std::move(children)}; }
};
using Nodes = std::vector<Node>;
// This is the sentinel PrevSignificant returns when no non-space node comes before.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A run of nodes [first, end) of one level.
struct Span {
    // These are half-open indices into one level's vector, so any erase or insert before them at
    // that level makes them stale.
    std::size_t first;
    std::size_t end;
};

// Each of these predicates is false for group nodes, so they only ever match leaves.
bool IsSpace(const Node& n) { return !n.group && n.token.kind == TokenKind::Space; }
bool IsKind(const Node& n, TokenKind kind) { return !n.group && n.token.kind == kind; }
bool IsName(const Node& n) { return IsKind(n, TokenKind::Word) || IsKind(n, TokenKind::QuotedName); }
bool IsWord(const Node& n, std::string_view word) {
    return IsKind(n, TokenKind::Word) && rtl::SameText(n.token.text, word);
}
bool IsSymbol(const Node& n, std::string_view symbol) {
    return IsKind(n, TokenKind::Symbol) && n.token.text == symbol;
}
bool IsAnyWord(const Node& n, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return IsWord(n, w); });
}

std::size_t NextSignificant(const Nodes& nodes, std::size_t from) {
    while (from < nodes.size() && IsSpace(nodes[from])) ++from;
    return from;
}

std::size_t PrevSignificant(const Nodes& nodes, std::size_t before) {
    // Scans backwards with a pre-decrement; npos means only spaces lie before.
    while (before > 0) {
        if (!IsSpace(nodes[--before])) return before;
    }
    return npos;
}

Nodes Significant(const Nodes& nodes) {
    Nodes result;
    // Significant returns a copy, used only to check shapes; rendering uses the original nodes, so
    // the layout is kept.
    std::copy_if(nodes.begin(), nodes.end(), std::back_inserter(result), [](const Node& n) { return !IsSpace(n); });
    return result;
}

// Deeper nesting than any real statement has; the rewriting recurses per level.
constexpr std::size_t kMaxNesting = 200;

Nodes BuildTree(const std::vector<SqlToken>& tokens, std::string_view sql) {
    // open is a stack of levels with the top level at its bottom. "(" pushes a fresh level; ")"
    // wraps the top level into a group and appends it to the level below. For example, f(a) gives
    // [f, Group[a]].
    std::vector<Nodes> open(1);
    for (const SqlToken& token : tokens) {
        if (token.kind == TokenKind::Symbol && token.text == "(") {
            // The limit bounds the recursion of Translate and Render, which recurse once per group
            // level.
            if (open.size() > kMaxNesting) throw EDatabaseError("Parentheses nested too deeply", std::string(sql));
            open.emplace_back();
        } else if (token.kind == TokenKind::Symbol && token.text == ")") {
            // A ")" with no open group to close.
            if (open.size() == 1) throw EDatabaseError("Unbalanced parentheses", std::string(sql));
            Node group = Node::Group(std::move(open.back()));
            open.pop_back();
            open.back().push_back(std::move(group));
        } else {
            open.back().push_back(Node::Leaf(token.kind, token.text));
        }
    }
    // One or more groups were left open at the end of the text.
    if (open.size() != 1) throw EDatabaseError("Unbalanced parentheses", std::string(sql));
    return std::move(open.front());
}

// Used both for the statement itself and for generated snippets such as kNow and " LIMIT n".
Nodes Parse(std::string_view sql) { return BuildTree(TokenizeSql(sql), sql); }

// Writes leaf text verbatim and wraps groups in parentheses. Spaces are tokens too, so untouched
// parts keep their original layout.
void Render(const Nodes& nodes, std::string& out) {
    for (const Node& n : nodes) {
        if (n.group) {
            out += '(';
            Render(n.children, out);
            out += ')';
        } else {
            out += n.token.text;
        }
    }
}

std::string Render(const Nodes& nodes) {
    std::string out;
    Render(nodes, out);
    return out;
}

// The arguments of a call: the group's children split at its commas.
std::vector<Nodes> SplitArguments(const Nodes& children) {
    // Commas inside nested calls belong to child groups, so only this level's commas split: "a,
    // f(b, c)" gives two arguments.
    std::vector<Nodes> args(1);
    for (const Node& n : children) {
        if (IsSymbol(n, ",")) args.emplace_back();
        else args.back().push_back(n);
    }
    // Empty "()" or "( )" means no arguments rather than one empty one; "(,)" still gives two
    // empty ones.
    if (args.size() == 1 && Significant(args.front()).empty()) args.clear();
    return args;
}

void Replace(Nodes& nodes, std::size_t first, std::size_t end, Nodes replacement) {
    // Replaces the range [first, end); when end equals first, this is a plain insert.
    nodes.erase(nodes.begin() + first, nodes.begin() + end);
    nodes.insert(nodes.begin() + first, std::make_move_iterator(replacement.begin()),
                 std::make_move_iterator(replacement.end()));
}

const std::map<int, std::string_view>& DateStyles() {
    // Maps each CONVERT style number to an SQLite strftime format, where %f is seconds with
    // milliseconds.
    static const std::map<int, std::string_view> styles = {
        {8, "%H:%M:%S"},           {108, "%H:%M:%S"},
        {23, "%Y-%m-%d"},          {102, "%Y.%m.%d"},
        {111, "%Y/%m/%d"},         {112, "%Y%m%d"},
        {20, "%Y-%m-%d %H:%M:%S"}, {120, "%Y-%m-%d %H:%M:%S"},
        {21, "%Y-%m-%d %H:%M:%f"}, {121, "%Y-%m-%d %H:%M:%f"},
        {126, "%Y-%m-%dT%H:%M:%f"},
    };
    return styles;
}

// The same layout as style 121, taken from the current local time.
constexpr std::string_view kNow = "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
// The length of a character type written without one.
constexpr int kDefaultCharLength = 30;

class Translator {
public:
    Translator(std::string_view sql, std::string_view catalog) : sql_(sql), catalog_(catalog) {}

    std::string Run() {
        // Parse throws for unbalanced or too deeply nested parentheses before any rewriting
        // starts.
        Nodes tree = Parse(sql_);
        Translate(tree);
        return Render(tree);
    }

private:
    // Every failure carries the whole original statement, not just the fragment being rewritten.
    [[noreturn]] void Fail(const std::string& what) const { throw EDatabaseError(what, std::string(sql_)); }

    // Inner groups first, so that each step sees its operands translated.
    void Translate(Nodes& nodes) {
        for (Node& n : nodes) {
            if (n.group) Translate(n.children);
        }
        // Qualifiers go first so that names are plain before calls and "+" operands are
        // recognised.
        ResolveQualifiers(nodes);
        TranslateCalls(nodes);
        TranslateConcatenation(nodes);
        TranslateTop(nodes);
    }

    // ---- database qualifiers ----

    bool IsOwnCatalog(const Node& name) const {
        // With no catalog configured, every qualifier counts as the own database. Otherwise the
        // name is compared case-insensitively, using UnquotedName.
        return catalog_.empty() || rtl::SameText(UnquotedName(name.token), catalog_);
    }

    void ResolveQualifiers(Nodes& nodes) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (IsKind(nodes[i], TokenKind::Qualifier)) {
                // The qualifier must be directly followed by a name, with no blank between.
                // Erasing it leaves i on that name, which the loop then steps past.
                if (i + 1 >= nodes.size() || !IsName(nodes[i + 1])) Fail("'$$' must be followed by a table name");
                nodes.erase(nodes.begin() + i);
            } else if (HasDots(nodes, i, {true, false, true})) {
                // In A..B, the own database drops "A", ".", "." and keeps B; another database
                // drops one dot, giving A.B.
                ResolveCatalog(nodes, i, 2);  // DB..TABLE
            } else if (HasDots(nodes, i, {true, true, true}) && IsWord(nodes[i + 2], "dbo")) {
                // In A.dbo.B, the own database drops "A", ".", "dbo", "."; another database drops
                // ".dbo", giving A.B.
                ResolveCatalog(nodes, i, 3);  // DB.dbo.TABLE
            } else if (IsWord(nodes[i], "dbo") && HasDots(nodes, i, {true, true}) &&
                       (i == 0 || !IsSymbol(nodes[i - 1], "."))) {
                nodes.erase(nodes.begin() + i, nodes.begin() + i + 2);  // dbo.TABLE
            }
        }
    }

    // Whether names and dots alternate from i on: for each entry a name (true)
    // or nothing (false) between dots, e.g. {true, false, true} is "A..B".
    static bool HasDots(const Nodes& nodes, std::size_t i, std::initializer_list<bool> names) {
        std::size_t at = i;
        bool first = true;
        for (bool name : names) {
            // Between the entries, a "." node must come next.
            if (!first && (at >= nodes.size() || !IsSymbol(nodes[at++], "."))) return false;
            first = false;
            // A true entry needs a name node at that position; a false entry lets two dots sit
            // side by side.
            if (name && (at >= nodes.size() || !IsName(nodes[at++]))) return false;
        }
        return true;
    }

    // Removes the catalog and what separates it from the table (`length`
    // nodes after it) for the own database; keeps "DB.TABLE" otherwise.
    void ResolveCatalog(Nodes& nodes, std::size_t i, std::size_t length) {
        // The erase covers the catalog plus `length` nodes; the else branch keeps the catalog and
        // the final dot.
        if (IsOwnCatalog(nodes[i])) nodes.erase(nodes.begin() + i, nodes.begin() + i + 1 + length);
        else nodes.erase(nodes.begin() + i + 1, nodes.begin() + i + length);
    }

    // ---- functions ----

    void TranslateCalls(Nodes& nodes) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!IsKind(nodes[i], TokenKind::Word)) continue;
            // Only a word followed, possibly after blanks, by a group is treated as a call.
            const std::size_t g = NextSignificant(nodes, i + 1);
            if (g >= nodes.size() || !nodes[g].group) continue;
            // Arguments are split for every call, even one that is not rewritten, and the group's
            // contents were already translated.
            const std::vector<Nodes> args = SplitArguments(nodes[g].children);
            if (IsWord(nodes[i], "ISNULL")) {
                if (args.size() != 2) Fail("ISNULL needs two arguments");
                // Only the name changes; the argument group stays as written.
                nodes[i].token.text = "IFNULL";
            } else if (IsWord(nodes[i], "GETDATE")) {
                if (!args.empty()) Fail("GETDATE takes no arguments");
                // The name through its group is replaced by the parsed strftime call; i then sits
                // on "strftime", which matches none of the rewritten names.
                Replace(nodes, i, g + 1, Parse(kNow));
            } else if (IsWord(nodes[i], "CONVERT")) {
                // The generated text is parsed back, so the concatenation step sees a real CAST or
                // substr call.
                Replace(nodes, i, g + 1, Parse(Convert(args)));
            }
        }
    }

    std::string Convert(const std::vector<Nodes>& args) const {
        if (args.size() < 2 || args.size() > 3) Fail("CONVERT needs a type, a value and an optional style");
        // A valid type is a word alone, such as INT, or a word with one group, such as
        // VARCHAR(20).
        const Nodes type = Significant(args[0]);
        if (type.empty() || !IsKind(type[0], TokenKind::Word) || type.size() > 2 ||
            (type.size() == 2 && !type[1].group)) {
            Fail("CONVERT needs a type name");
        }
        // Parentheses keep the operand together, so CONVERT(INT, a+b) becomes CAST((a+b) AS
        // INTEGER).
        const std::string value = "(" + rtl::Trim(Render(args[1])) + ")";
        // A style is parsed only when there is a third argument, and it must be a plain
        // non-negative number.
        const std::optional<int> style = args.size() == 3 ? std::optional<int>(Number(args[2], "CONVERT style")) : std::nullopt;
        if (IsAnyWord(type[0], {"INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT"})) {
            if (style) Fail("CONVERT to " + type[0].token.text + " takes no style");
            return "CAST(" + value + " AS INTEGER)";
        }
        const bool padded = IsAnyWord(type[0], {"CHAR", "NCHAR"});
        if (!padded && !IsAnyWord(type[0], {"VARCHAR", "NVARCHAR"})) {
            Fail("CONVERT to " + type[0].token.text + " is not supported");
        }
        // With a style, the value is first formatted as a date: style 112 with d gives
        // strftime('%Y%m%d', (d)).
        const std::string text = style ? "strftime('" + std::string(DateFormat(*style)) + "', " + value + ")" : value;
        const Nodes length = type.size() == 2 ? Significant(type[1].children) : Nodes{};
        // Length MAX neither cuts nor pads, but any style has already been applied.
        if (length.size() == 1 && IsWord(length.front(), "MAX")) {
            return "CAST(" + text + " AS TEXT)";
        }
        // The length comes from the group, or is 30 when no group is written; for example
        // VARCHAR(10) gives "10".
        const std::string n = std::to_string(type.size() == 2 ? Number(length, "length") : kDefaultCharLength);
        // Appends n blanks, then keeps the first n characters: CHAR(5) of 'ab' gives 'ab' followed
        // by three blanks.
        if (padded) return "substr(" + text + " || printf('%" + n + "s', ''), 1, " + n + ")";
        return "substr(" + text + ", 1, " + n + ")";
    }

    std::string_view DateFormat(int style) const {
        const auto found = DateStyles().find(style);
        if (found == DateStyles().end()) Fail("CONVERT style " + std::to_string(style) + " is not supported");
        return found->second;
    }

    int Number(const Nodes& nodes, const std::string& what) const {
        const Nodes n = Significant(nodes);
        int value = 0;
        // The text must be exactly one Number token that converts to an int and is not negative.
        if (n.size() != 1 || !IsKind(n[0], TokenKind::Number) || !rtl::TryStrToInt(n[0].token.text, value) ||
            value < 0) {
            Fail("The " + what + " must be a whole number");
        }
        return value;
    }

    // ---- "+" on texts ----

    void TranslateConcatenation(Nodes& nodes) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!IsSymbol(nodes[i], "+")) continue;
            const std::optional<Span> left = LeftOperand(nodes, i);
            // With nothing usable on the left, the "+" is a sign or follows an operator, so it is
            // skipped.
            if (!left) continue;  // a sign, not an addition
            std::vector<Span> operands{*left};
            std::vector<std::size_t> pluses{i};
            // The chain grows operand by operand; it stops at an operand it cannot read or when
            // the next token is not "+".
            while (const std::optional<Span> right = RightOperand(nodes, pluses.back())) {
                operands.push_back(*right);
                const std::size_t next = NextSignificant(nodes, right->end);
                if (next >= nodes.size() || !IsSymbol(nodes[next], "+")) break;
                pluses.push_back(next);
            }
            const bool text = std::any_of(operands.begin(), operands.end(),
                                          [&](const Span& s) { return IsText(nodes, s); });
            // One text operand turns every "+" of the chain into "||": a + 'x' + b becomes a ||
            // 'x' || b, while a + 1 + b stays.
            if (text) {
                for (std::size_t p : pluses) nodes[p].token.text = "||";
            }
            // Resuming at the chain's last "+" keeps its operands from being scanned again as a
            // new chain.
            i = pluses.back();
        }
    }

    static std::optional<Span> LeftOperand(const Nodes& nodes, std::size_t plus) {
        const std::size_t k = PrevSignificant(nodes, plus);
        if (k == npos) return std::nullopt;
        // Any word before a group is taken with it as a call, so the span includes the name.
        if (nodes[k].group) {
            const std::size_t name = PrevSignificant(nodes, k);
            const bool call = name != npos && IsKind(nodes[name], TokenKind::Word);
            return Span{call ? name : k, k + 1};
        }
        if (IsName(nodes[k])) {
            std::size_t first = k;
            while (first >= 2 && IsSymbol(nodes[first - 1], ".") && IsName(nodes[first - 2])) first -= 2;
            return Span{first, k + 1};
        }
        if (IsKind(nodes[k], TokenKind::String) || IsKind(nodes[k], TokenKind::Number) ||
            IsKind(nodes[k], TokenKind::Parameter)) {
            return Span{k, k + 1};
        }
        return std::nullopt;
    }

    static std::optional<Span> RightOperand(const Nodes& nodes, std::size_t plus) {
        const std::size_t k = NextSignificant(nodes, plus + 1);
        if (k >= nodes.size()) return std::nullopt;
        // A leading minus belongs to the operand after it, so "+ -x" covers "-x".
        if (IsSymbol(nodes[k], "-")) {
            const std::optional<Span> negated = RightOperand(nodes, k);
            if (!negated) return std::nullopt;
            return Span{k, negated->end};
        }
        if (IsName(nodes[k])) {
            std::size_t end = k + 1;
            while (end + 1 < nodes.size() && IsSymbol(nodes[end], ".") && IsName(nodes[end + 1])) end += 2;
            const std::size_t g = NextSignificant(nodes, end);
            // Only an undotted name can be a call; blanks between the name and its group are
            // allowed.
            if (end == k + 1 && g < nodes.size() && nodes[g].group) end = g + 1;  // a call
            return Span{k, end};
        }
        if (nodes[k].group || IsKind(nodes[k], TokenKind::String) || IsKind(nodes[k], TokenKind::Number) ||
            IsKind(nodes[k], TokenKind::Parameter)) {
            return Span{k, k + 1};
        }
        return std::nullopt;
    }

    // An operand that is visibly text: a literal, a call of a text function,
    // IFNULL or COALESCE with a literal, a CAST to a character type, or a
    // parenthesised concatenation.
    static bool IsText(const Nodes& nodes, const Span& span) {
        const Nodes op = Significant(Nodes(nodes.begin() + span.first, nodes.begin() + span.end));
        if (op.size() == 1 && IsKind(op[0], TokenKind::String)) return true;
        // A parenthesised operand is text when it is one literal, or when it already holds "||"
        // from translating its inner level.
        if (op.size() == 1 && op[0].group) {
            const Nodes inner = Significant(op[0].children);
            return (inner.size() == 1 && IsKind(inner[0], TokenKind::String)) ||
                   std::any_of(inner.begin(), inner.end(), [](const Node& n) { return IsSymbol(n, "||"); });
        }
        // Apart from literals and groups, only the call shape, a word plus a group, can be text.
        if (op.size() != 2 || !op[1].group) return false;
        if (IsAnyWord(op[0], {"RTRIM", "LTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "SUBSTR", "REPLACE",
                              "PRINTF", "STRFTIME"})) {
            return true;
        }
        if (IsAnyWord(op[0], {"IFNULL", "COALESCE"})) {
            // IFNULL(a, '') counts as text because one of its arguments is a literal.
            const std::vector<Nodes> args = SplitArguments(op[1].children);
            return std::any_of(args.begin(), args.end(), [](const Nodes& arg) {
                const Nodes a = Significant(arg);
                return a.size() == 1 && IsKind(a[0], TokenKind::String);
            });
        }
        if (IsWord(op[0], "CAST")) {
            const Nodes inner = Significant(op[1].children);
            // The word right after the first AS decides, so CAST(x AS VARCHAR(10)) is text.
            const auto as = std::find_if(inner.begin(), inner.end(), [](const Node& n) { return IsWord(n, "AS"); });
            return as != inner.end() && as + 1 != inner.end() &&
                   IsAnyWord(*(as + 1), {"CHAR", "NCHAR", "VARCHAR", "NVARCHAR", "TEXT"});
        }
        return false;
    }

    // ---- TOP n ----

    void TranslateTop(Nodes& nodes) {
        // Walking backwards means edits at or after i never shift the positions of the SELECTs
        // still to be visited.
        for (std::size_t i = nodes.size(); i-- > 0;) {
            if (!IsWord(nodes[i], "SELECT")) continue;
            std::size_t top = NextSignificant(nodes, i + 1);
            if (top < nodes.size() && IsAnyWord(nodes[top], {"DISTINCT", "ALL"})) top = NextSignificant(nodes, top + 1);
            if (top >= nodes.size() || !IsWord(nodes[top], "TOP")) continue;
            // The count may be a number, a parameter or a group holding one of these.
            const std::size_t count = NextSignificant(nodes, top + 1);
            const std::string limit = TopCount(nodes, count);
            const std::size_t after = NextSignificant(nodes, count + 1);
            if (after < nodes.size() && IsAnyWord(nodes[after], {"PERCENT", "WITH"})) {
                Fail("TOP with PERCENT or WITH TIES is not supported");
            }
            // Removes TOP, the count and the blanks after them: "SELECT TOP 5 a" becomes "SELECT
            // a".
            nodes.erase(nodes.begin() + top, nodes.begin() + after);
            std::size_t end = MemberEnd(nodes, i);
            // Here the member is wrapped as a sub-select so that the LIMIT applies to this member
            // alone. "SELECT TOP 1 a FROM t UNION ..." becomes "SELECT * FROM (SELECT a FROM t
            // LIMIT 1) UNION ...".
            if (InCompound(nodes, i)) {
                while (end > i && IsSpace(nodes[end - 1])) --end;
                Nodes inner(nodes.begin() + i, nodes.begin() + end);
                for (Node& n : Parse(" LIMIT " + limit)) inner.push_back(std::move(n));
                Nodes wrapped = Parse("SELECT * FROM ");
                wrapped.push_back(Node::Group(std::move(inner)));
                Replace(nodes, i, end, std::move(wrapped));
            } else {
                // LIMIT goes at the member's end, before a ";" or at the end of this level:
                // "SELECT TOP 3 a FROM t" gives "SELECT a FROM t LIMIT 3".
                Replace(nodes, end, end, Parse(" LIMIT " + limit));
            }
        }
    }

    std::string TopCount(const Nodes& nodes, std::size_t at) const {
        if (at < nodes.size()) {
            // A parenthesised count, such as "TOP (5)", is unwrapped to the token inside it.
            const Nodes n = nodes[at].group ? Significant(nodes[at].children) : Nodes{nodes[at]};
            if (n.size() == 1 && (IsKind(n[0], TokenKind::Number) || IsKind(n[0], TokenKind::Parameter))) {
                return n[0].token.text;
            }
        }
        // Fail never returns, so no value is needed on this path.
        Fail("TOP needs a number of rows");
    }

    static bool EndsMember(const Node& n) {
        return IsAnyWord(n, {"UNION", "EXCEPT", "INTERSECT"}) || IsSymbol(n, ";");
    }

    static std::size_t MemberEnd(const Nodes& nodes, std::size_t select) {
        std::size_t end = select + 1;
        while (end < nodes.size() && !EndsMember(nodes[end])) ++end;
        return end;
    }

    // Whether the statement holding the node at `at` is a compound select.
    static bool InCompound(const Nodes& nodes, std::size_t at) {
        std::size_t first = at;
        while (first > 0 && !IsSymbol(nodes[first - 1], ";")) --first;
        for (std::size_t i = first; i < nodes.size() && !IsSymbol(nodes[i], ";"); ++i) {
            if (IsAnyWord(nodes[i], {"UNION", "EXCEPT", "INTERSECT"})) return true;
        }
        return false;
    }

    // sql_ views the caller's text, which lasts for the single TranslateSql call that owns the
    // Translator.
    std::string_view sql_;
    std::string catalog_;
};

}  // namespace

std::string TranslateSql(std::string_view tsql, std::string_view ownCatalog) {
    return Translator(tsql, ownCatalog).Run();
}

std::vector<std::string> SqlParameterNames(std::string_view sql) {
    std::vector<std::string> names;
    for (const SqlToken& token : TokenizeSql(sql)) {
        if (token.kind != TokenKind::Parameter) continue;
        // Drops the first character of the token and keeps the first spelling seen: ":Id ... :ID"
        // gives ["Id"].
        std::string name = token.text.substr(1);
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, name); });
        if (!known) names.push_back(std::move(name));
    }
    return names;
}

bool IsSingleSelect(std::string_view sql) {
    std::vector<SqlToken> all;
    try {
        // Tokenizer errors mean the text is not a single select, so they are turned into false
        // instead of being passed on.
        all = TokenizeSql(sql);
    } catch (const EDatabaseError&) {
        return false;  // text that does not even tokenize is no statement at all
    }
    std::vector<SqlToken> tokens;
    for (SqlToken& token : all) {
        if (token.kind != TokenKind::Space) tokens.push_back(std::move(token));
    }
    // One trailing ";" is allowed before the checks.
    if (!tokens.empty() && tokens.back().kind == TokenKind::Symbol && tokens.back().text == ";") tokens.pop_back();
    if (tokens.empty() || tokens.front().kind != TokenKind::Word || !rtl::SameText(tokens.front().text, "SELECT")) {
        return false;
    }
    // Any other ";", even one inside parentheses, makes the text more than one statement.
    return std::none_of(tokens.begin(), tokens.end(),
                        [](const SqlToken& t) { return t.kind == TokenKind::Symbol && t.text == ";"; });
}

}  // namespace ado
