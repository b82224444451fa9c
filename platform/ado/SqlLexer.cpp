/*
 * Splits SQL text into tokens in one pass: Next looks at the current character and the one after
 * it to choose a kind, a helper finds where the token ends, and Take copies that slice and moves
 * the cursor past it. Every branch consumes at least one character, so Run always ends. An
 * unterminated comment, literal or quoted name throws EDatabaseError carrying the whole text.
 * UnquotedName undoes the quoting of a QuotedName token.
 */
#include "platform/ado/SqlLexer.h"

#include "platform/ado/DatabaseError.h"

namespace ado {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Bytes of UTF-8 sequences count as letters, so names may hold any character.
bool IsNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// '@' and '#' start words, so @name and #name each lex as a single Word token.
bool StartsWord(char c) { return IsLetter(c) || c == '_' || c == '@' || c == '#' || IsNonAscii(c); }
bool ContinuesWord(char c) { return StartsWord(c) || IsDigit(c) || c == '$'; }
// Parameter names allow fewer characters than words: no '$', '@', '#' or non-ASCII bytes. So ":a$"
// gives Parameter ":a" followed by Symbol "$".
bool ContinuesParameter(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

class Lexer {
public:
    explicit Lexer(std::string_view sql) : sql_(sql) {}

    std::vector<SqlToken> Run() {
        while (pos_ < sql_.size()) tokens_.push_back(Next());
        return std::move(tokens_);
    }

private:
    // Returns '\0' past the end, so the one-character lookahead in Next needs no bounds checks.
    char At(std::size_t offset) const { return pos_ + offset < sql_.size() ? sql_[pos_ + offset] : '\0'; }

    SqlToken Take(TokenKind kind, std::size_t length) {
        // Copies the slice, so the tokens remain valid after the viewed text is gone.
        SqlToken token{kind, std::string(sql_.substr(pos_, length))};
        pos_ += length;
        return token;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw EDatabaseError(what, std::string(sql_));
    }

    // The order of the tests matters. Comments are caught before '-' or '/' can become symbols,
    // and N' is caught before N can become a word.
    SqlToken Next() {
        const char c = At(0);
        if (IsSpace(c) || (c == '-' && At(1) == '-') || (c == '/' && At(1) == '*')) return Space();
        if (c == '\'') return Quoted(TokenKind::String, '\'', "string literal");
        // The N is skipped, so the String token starts at the quote.
        if ((c == 'N' || c == 'n') && At(1) == '\'') {
            ++pos_;
            return Quoted(TokenKind::String, '\'', "string literal");
        }
        if (c == '"') return Quoted(TokenKind::QuotedName, '"', "quoted name");
        if (c == '[') return Quoted(TokenKind::QuotedName, ']', "bracketed name");
        // A '.' counts as a number only when a digit follows it. ".5" is a Number, while "t.a"
        // gives Word, Symbol "." and Word.
        if (IsDigit(c) || (c == '.' && IsDigit(At(1)))) return Number();
        if (StartsWord(c)) return Run(TokenKind::Word, 1, ContinuesWord);
        if (c == '$' && At(1) == '$') return Take(TokenKind::Qualifier, 2);
        // A colon not followed by a letter or '_' falls through, so "::" reaches Operator as one
        // symbol.
        if (c == ':' && (IsLetter(At(1)) || At(1) == '_')) return Run(TokenKind::Parameter, 1, ContinuesParameter);
        return Operator();
    }

    // Blanks, "--" comments to the end of the line and "/* */" comments, as one token.
    SqlToken Space() {
        std::size_t end = pos_;
        while (end < sql_.size()) {
            if (IsSpace(sql_[end])) {
                ++end;
            } else if (sql_.substr(end, 2) == "--") {
                const std::size_t eol = sql_.find('\n', end);
                // A "--" comment on the last line runs to the end of the text.
                end = eol == std::string_view::npos ? sql_.size() : eol + 1;
            } else if (sql_.substr(end, 2) == "/*") {
                const std::size_t close = sql_.find("*/", end + 2);
                if (close == std::string_view::npos) Fail("Unterminated comment");
                end = close + 2;
            } else {
                break;
            }
        }
        return Take(TokenKind::Space, end - pos_);
    }

    // A literal or name up to its closing character; a doubled closing character stands for itself.
    SqlToken Quoted(TokenKind kind, char close, const char* what) {
        std::size_t end = pos_ + 1;
        for (;;) {
            end = sql_.find(close, end);
            if (end == std::string_view::npos) Fail(std::string("Unterminated ") + what);
            // Example with 'it''s': the quote at 3 is doubled, so the search resumes at 5. The
            // quote at 6 closes, giving a 7-character token.
            if (end + 1 < sql_.size() && sql_[end + 1] == close) {
                end += 2;
                continue;
            }
            return Take(kind, end + 1 - pos_);
        }
    }

    SqlToken Number() {
        std::size_t end = pos_;
        while (end < sql_.size() && (IsDigit(sql_[end]) || sql_[end] == '.')) ++end;
        // The exponent is taken only when a digit follows the 'e' and its optional sign. In "1e"
        // the Number is "1" and the 'e' starts the next Word.
        if (end < sql_.size() && (sql_[end] == 'e' || sql_[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < sql_.size() && (sql_[exponent] == '+' || sql_[exponent] == '-')) ++exponent;
            if (exponent < sql_.size() && IsDigit(sql_[exponent])) {
                end = exponent;
                while (end < sql_.size() && IsDigit(sql_[end])) ++end;
            }
        }
        return Take(TokenKind::Number, end - pos_);
    }

    SqlToken Run(TokenKind kind, std::size_t start, bool (*continues)(char)) {
        std::size_t end = pos_ + start;
        while (end < sql_.size() && continues(sql_[end])) ++end;
        return Take(kind, end - pos_);
    }

    SqlToken Operator() {
        static constexpr std::string_view kTwoCharacter[] = {"<>", "<=", ">=", "!=", "!<", "!>", "||", "::"};
        const std::string_view two = sql_.substr(pos_, 2);
        for (std::string_view op : kTwoCharacter) {
            if (two == op) return Take(TokenKind::Symbol, 2);
        }
        return Take(TokenKind::Symbol, 1);
    }

    std::string_view sql_;
    std::size_t pos_ = 0;
    std::vector<SqlToken> tokens_;
};

}  // namespace

std::vector<SqlToken> TokenizeSql(std::string_view sql) { return Lexer(sql).Run(); }

std::string UnquotedName(const SqlToken& token) {
    if (token.kind != TokenKind::QuotedName) return token.text;
    const char close = token.text.front() == '[' ? ']' : '"';
    std::string name;
    for (std::size_t i = 1; i + 1 < token.text.size(); ++i) {
        name += token.text[i];
        // Example: [a]]b] gives a]b, because the second ']' of each pair is skipped.
        if (token.text[i] == close) ++i;  // a doubled closing character
    }
    return name;
}

}  // namespace ado
