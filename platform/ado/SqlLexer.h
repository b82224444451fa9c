#pragma once
// Splits SQL text into tokens, so that rewriting and checking work on whole
// tokens and never inside string literals, quoted names or comments.

#include <string>
#include <string_view>
#include <vector>

namespace ado {

enum class TokenKind {
    Space,      // blanks and comments
    Word,       // a keyword or plain name
    QuotedName, // "name" or [name]
    String,     // '...'; an N'...' literal keeps only its quoted part
    Number,
    Parameter,  // :NAME
    Qualifier,  // $$, the company database qualifier
    Symbol,     // punctuation and operators, e.g. ( ) , . + <= ||
};

struct SqlToken {
    TokenKind kind;
    std::string text;
};

// The tokens of the text, in order; concatenating their texts gives the text
// back (except for the N of N'...' literals). An unterminated literal, quoted
// name or comment raises EDatabaseError naming the statement.
std::vector<SqlToken> TokenizeSql(std::string_view sql);

// The name of a quoted or plain name token without its quotes.
std::string UnquotedName(const SqlToken& token);

}  // namespace ado
