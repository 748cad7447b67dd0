/*
 * Accepts a small subset of SQL and rebuilds its conditions and ordering from catalogue names,
 * with comparison values carried apart as binds. Tokenize cuts the text into tokens, and Parser
 * walks them by recursive descent, holding one cursor into the tokens and another into the
 * caller's values. ParseSelect, ParseCriteria and ParseChange each run one parser over a whole
 * text. The parser must know its table before a column is read, and Finish has to come last
 * because it refuses leftover tokens and unused values.
 */
#include "SqlDialect.h"

#include "DaoErrors.h"

#include <cctype>
#include <charconv>

namespace dao::detail {
namespace {

enum class Tok : uint8_t { None = 0, Name, Number, Param, Symbol, End };

struct Token {
    Tok kind = Tok::None;
    std::string text; // a name without its brackets, a number's digits, a symbol
    size_t offset = 0;
    // Set for names written in brackets, which are then never taken for keywords.
    bool bracketed = false;
};

// The offset counts from 0 in the query text. "SELECT ;" gives: Query not understood at 7 (';'):
// only one statement is accepted.
mor::Error NotUnderstood(size_t offset, std::string_view text, std::string_view what) {
    return Fail(kErrSyntax, "Query not understood at " + std::to_string(offset) + " ('" +
                                std::string(text) + "'): " + std::string(what) + ".");
}

// Stops at the first character outside the dialect, so the parser never meets a text literal, a
// comment sign or a second statement. Keywords are not told apart here: they come out as plain
// names.
mor::Result<std::vector<Token>> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const size_t start = i;
        // The character tests of <cctype> are undefined for negative values, hence the cast to
        // unsigned char here and below.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (i < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
                ++i;
            }
            tokens.push_back({Tok::Name, std::string(text.substr(start, i - start)), start});
            continue;
        }
        if (c == '[') {
            // Everything up to the next ']' belongs to the name, blanks and punctuation included,
            // so [Camera Titles] becomes one token. An empty pair of brackets is refused as well.
            const size_t close = text.find(']', i + 1);
            if (close == std::string_view::npos || close == i + 1) {
                return NotUnderstood(start, text.substr(start, 1),
                                     "a bracketed name is not closed");
            }
            tokens.push_back(
                {Tok::Name, std::string(text.substr(i + 1, close - i - 1)), start, true});
            i = close + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            // Refuses "12.5" or "3rd" as a whole instead of splitting it into a number and
            // something else. The message quotes the text up to and including the offending
            // character, here "12.".
            if (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) ||
                                    text[i] == '.' || text[i] == '_')) {
                return NotUnderstood(start, text.substr(start, i + 1 - start),
                                     "only whole numbers are accepted");
            }
            tokens.push_back({Tok::Number, std::string(text.substr(start, i - start)), start});
            continue;
        }
        if (c == '?') {
            tokens.push_back({Tok::Param, "?", start});
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            std::string symbol(1, c);
            // Joins "<=", ">=" and "<>" into one symbol. "><" stays two symbols and fails later,
            // when a value is expected after ">".
            if (i + 1 < text.size() && (text[i + 1] == '=' || (c == '<' && text[i + 1] == '>'))) {
                symbol += text[i + 1];
            }
            tokens.push_back({Tok::Symbol, symbol, start});
            i += symbol.size();
            continue;
        }
        if (c == '=' || c == '(' || c == ')' || c == ',' || c == '.' || c == '*' || c == '-') {
            tokens.push_back({Tok::Symbol, std::string(1, c), start});
            ++i;
            continue;
        }
        const std::string_view what = c == '\'' || c == '"' ? "text literals are not accepted"
                                      : c == '#'            ? "date literals are not accepted"
                                      : c == ';'            ? "only one statement is accepted"
                                                            : "this character is not accepted";
        return NotUnderstood(start, text.substr(start, 1), what);
    }
    // The closing End token means the list is never empty, which Peek and Next rely on.
    tokens.push_back({Tok::End, "", text.size()});
    return tokens;
}

// Grammar: Expr is Terms joined by OR, Term is Factors joined by AND, and Factor is an optional
// NOT before a bracketed Expr or a Comparison. The tokens are not changed after construction, so
// references returned by Peek and Next stay valid while the cursor moves on.
class Parser {
public:
    Parser(std::vector<Token> tokens, Params params)
        : m_tokens(std::move(tokens)), m_params(params) {}

    // Looking past the end yields the End token, so lookahead needs no bounds check of its own.
    const Token& Peek(size_t ahead = 0) const {
        return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
    }
    // Returns the token under the cursor and then steps on, but never beyond End.
    const Token& Next() {
        const Token& token = Peek();
        if (m_at < m_tokens.size() - 1) {
            ++m_at;
        }
        return token;
    }
    // Brackets turn a keyword into an ordinary name: [Order] can be a field, while a plain ORDER
    // matches the keyword.
    bool IsWord(const Token& token, std::string_view word) const {
        return token.kind == Tok::Name && !token.bracketed && SameName(token.text, word);
    }
    // Consumes the token only on a match. On false the cursor has not moved, so callers can try
    // one alternative after another.
    bool AcceptWord(std::string_view word) {
        if (IsWord(Peek(), word)) {
            Next();
            return true;
        }
        return false;
    }
    bool AcceptSymbol(std::string_view symbol) {
        if (Peek().kind == Tok::Symbol && Peek().text == symbol) {
            Next();
            return true;
        }
        return false;
    }
    // Reports the token under the cursor, so it must be called before that token is consumed. End
    // has no text of its own and is shown as "end".
    mor::Error Unexpected(std::string_view what) const {
        const Token& token = Peek();
        return NotUnderstood(token.offset, token.kind == Tok::End ? "end" : token.text, what);
    }

    void SetTable(const TableInfo* table) { m_table = table; }

    // column := [table '.'] name
    mor::Result<size_t> Column() {
        // Gives the field's index in m_table, which must already be set. Callers quote the name
        // stored in the catalogue, not the spelling used in the query.
        const Token& first = Peek();
        if (first.kind != Tok::Name) {
            return Unexpected("a field name is expected");
        }
        Next();
        std::string name = first.text;
        size_t offset = first.offset;
        // Tested before the lookup, so that Count(x) is reported as a function and not as an
        // unknown field.
        if (Peek().kind == Tok::Symbol && Peek().text == "(") {
            return NotUnderstood(first.offset, first.text, "functions are not supported");
        }
        if (AcceptSymbol(".")) {
            // With only one table in a query, a prefix can do no more than repeat that table's
            // name.
            if (!SameName(first.text, m_table->name)) {
                return NotUnderstood(first.offset, first.text,
                                     "the field must belong to the table after FROM");
            }
            const Token& field = Peek();
            if (field.kind != Tok::Name) {
                return Unexpected("a field name is expected");
            }
            Next();
            name = field.text;
            offset = field.offset;
        }
        (void)offset;
        const auto index = m_table->FieldIndex(name);
        if (!index) {
            if (SameName(name, m_table->key) && m_table->key != "rowid") {
                return Fail(kErrUnknownQueryField, "Unknown field '" + name + "' in the query.");
            }
            return Fail(kErrUnknownQueryField, "Unknown field '" + name + "' in the query.");
        }
        return *index;
    }

    // value := ['-'] digits | '?'
    mor::Result<Value> Literal() {
        // A minus sign goes with digits only; "-?" is refused.
        const bool negative = AcceptSymbol("-");
        const Token& token = Peek();
        if (token.kind == Tok::Param && !negative) {
            Next();
            // Values are handed out in the order their placeholders are read, so parsing must
            // follow the order of the text.
            if (m_param >= m_params.size()) {
                return Fail(kErrBadArgument, "Bad argument: more placeholders than values.");
            }
            return m_params[m_param++];
        }
        if (token.kind != Tok::Number) {
            return Unexpected("a number or '?' is expected");
        }
        Next();
        int64_t number = 0;
        const auto [end, error] =
            std::from_chars(token.text.data(), token.text.data() + token.text.size(), number);
        // Digits beyond the range of int64_t are an error: 9223372036854775807 passes, one more
        // does not. The parsed number is never negative, so changing its sign cannot overflow.
        if (error != std::errc() || end != token.text.data() + token.text.size()) {
            return NotUnderstood(token.offset, token.text, "the number is too large");
        }
        return Value::Long(negative ? -number : number);
    }

    // Returns SQL text and appends the values to binds in the order of their marks. "a = 1 OR b =
    // 2 AND c = 3" becomes "a = ? OR b = ? AND c = ?" with 1, 2, 3. No brackets need adding, since
    // SQLite also binds AND tighter than OR.
    mor::Result<std::string> Expr(std::vector<Value>& binds) {
        auto first = Term(binds);
        if (!first.ok()) {
            return first;
        }
        std::string sql = first.value();
        while (AcceptWord("OR")) {
            auto next = Term(binds);
            if (!next.ok()) {
                return next;
            }
            sql += " OR " + next.value();
        }
        return sql;
    }

    // Reads a run of factors joined by AND and stops at the first other token, leaving an OR for
    // Expr.
    mor::Result<std::string> Term(std::vector<Value>& binds) {
        auto first = Factor(binds);
        if (!first.ok()) {
            return first;
        }
        std::string sql = first.value();
        while (AcceptWord("AND")) {
            auto next = Factor(binds);
            if (!next.ok()) {
                return next;
            }
            sql += " AND " + next.value();
        }
        return sql;
    }

    mor::Result<std::string> Factor(std::vector<Value>& binds) {
        std::string prefix;
        // NOT can be put straight in front of a comparison because SQLite ranks it below the
        // comparison operators: "NOT a = ?" negates the whole test.
        if (AcceptWord("NOT")) {
            prefix = "NOT ";
        }
        if (AcceptSymbol("(")) {
            if (IsWord(Peek(), "SELECT")) {
                return Unexpected("subqueries are not supported");
            }
            auto inner = Expr(binds);
            if (!inner.ok()) {
                return inner;
            }
            if (!AcceptSymbol(")")) {
                return Unexpected("')' is expected");
            }
            // The brackets are written out again; without them "(a = 1 OR b = 2) AND c = 3" would
            // change its meaning.
            return prefix + "(" + inner.value() + ")";
        }
        auto comparison = Comparison(binds);
        if (!comparison.ok()) {
            return comparison;
        }
        return prefix + comparison.value();
    }

    // The left side must be a field and the right side a number or placeholder, so two fields
    // cannot be compared. Each value pushed to binds matches one "?" in the returned text.
    mor::Result<std::string> Comparison(std::vector<Value>& binds) {
        auto column = Column();
        if (!column.ok()) {
            return column.error();
        }
        const std::string name = Quote(m_table->fields[column.value()].name);
        const Token& op = Peek();
        if (op.kind == Tok::Symbol && (op.text == "=" || op.text == "<>" || op.text == "<" ||
                                       op.text == "<=" || op.text == ">" || op.text == ">=")) {
            Next();
            auto value = Literal();
            if (!value.ok()) {
                return value.error();
            }
            binds.push_back(std::move(value).value());
            return name + " " + op.text + " ?";
        }
        if (AcceptWord("IN")) {
            if (!AcceptSymbol("(")) {
                return Unexpected("'(' is expected");
            }
            if (Peek().kind == Tok::Symbol && Peek().text == ")") {
                return Unexpected("IN needs at least one value");
            }
            std::string list;
            // "IN (1, ?, 3)" with a parameter of 2 becomes "IN (?, ?, ?)" with binds 1, 2, 3.
            do {
                auto value = Literal();
                if (!value.ok()) {
                    return value.error();
                }
                binds.push_back(std::move(value).value());
                list += list.empty() ? "?" : ", ?";
            } while (AcceptSymbol(","));
            if (!AcceptSymbol(")")) {
                return Unexpected("')' is expected");
            }
            return name + " IN (" + list + ")";
        }
        // This is the only test for Null: "= NULL" fails in Literal, which takes no names.
        if (AcceptWord("IS")) {
            const bool negated = AcceptWord("NOT");
            if (!AcceptWord("NULL")) {
                return Unexpected("NULL is expected");
            }
            return name + (negated ? " IS NOT NULL" : " IS NULL");
        }
        // Reached by words such as LIKE, BETWEEN or the NOT of NOT IN. No alternative above has
        // matched, so op is still the current token.
        if (op.kind == Tok::Name) {
            return NotUnderstood(op.offset, op.text, "this operator is not supported");
        }
        return Unexpected("a comparison is expected");
    }

    // Confirms that both the tokens and the values are used up. Without it, text after the last
    // understood clause would be silently ignored.
    mor::Result<void> Finish() {
        if (Peek().kind != Tok::End) {
            const Token& token = Peek();
            if (token.kind == Tok::Symbol && token.text == ",") {
                return NotUnderstood(token.offset, token.text, "joins are not supported");
            }
            return Unexpected("the query should end here");
        }
        // Too few values were already caught in Literal, so a difference here means that some were
        // left over.
        if (m_param != m_params.size()) {
            return Fail(kErrBadArgument, "Bad argument: " + std::to_string(m_params.size()) +
                                             " values for " + std::to_string(m_param) +
                                             " placeholders.");
        }
        return mor::Ok();
    }

    // Also makes the table current for the Column calls that follow, so it has to run before SET
    // or WHERE is read.
    mor::Result<const TableInfo*> Table(const Catalogue& catalogue) {
        const Token& token = Peek();
        if (token.kind != Tok::Name) {
            return Unexpected("a table name is expected");
        }
        Next();
        const TableInfo* table = catalogue.Find(token.text);
        if (table == nullptr) {
            return Fail(kErrNoTable, "No table '" + token.text + "'.");
        }
        m_table = table;
        return table;
    }

private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    Params m_params;
    // Index of the next value to hand out; at the end it equals the number of placeholders read.
    size_t m_param = 0;
    const TableInfo* m_table = nullptr;
};

// Compared only with the word right after SELECT. A JOIN or GROUP further on is refused by Finish
// instead. A field with one of these names can still come first if it is bracketed, as in SELECT
// [Left] FROM T.
constexpr std::string_view kRefusedWords[] = {"DISTINCT", "DISTINCTROW", "UNION", "JOIN",
                                              "INNER",    "LEFT",        "RIGHT", "GROUP",
                                              "HAVING",   "LIKE",        "INTO"};

} // namespace

// Takes either a SELECT or just a table name. Both forms end up with a table, a list of column
// indexes and an ORDER BY that includes the key.
mor::Result<SelectQuery> ParseSelect(std::string_view text, const Catalogue& catalogue,
                                     Params params) {
    auto tokens = Tokenize(text);
    if (!tokens.ok()) {
        return tokens.error();
    }
    Parser parser(std::move(tokens).value(), params);
    SelectQuery query;
    if (!parser.IsWord(parser.Peek(), "SELECT")) {
        // A bare table name, blanks and all ("Camera Titles"), opens the table.
        std::string_view name = text;
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) {
            name.remove_prefix(1);
        }
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) {
            name.remove_suffix(1);
        }
        if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
            name = name.substr(1, name.size() - 2);
        }
        const Token& first = parser.Peek();
        const TableInfo* named = catalogue.Find(name);
        // The whole trimmed text is looked up first, which is how a name with blanks is found. An
        // unknown single word gets the missing-table error; several unknown words fall through to
        // the message about SELECT.
        if (named != nullptr || (first.kind == Tok::Name && parser.Peek(1).kind == Tok::End)) {
            const TableInfo* table = named;
            if (table == nullptr) {
                table = catalogue.Find(first.text);
            }
            if (table == nullptr) {
                return Fail(kErrNoTable, "No table '" + first.text + "'.");
            }
            query.table = table;
            for (size_t i = 0; i < table->fields.size(); ++i) {
                query.columns.push_back(i);
            }
            query.orderBy = "ORDER BY " + Quote(table->key);
            if (!params.empty()) {
                return Fail(kErrBadArgument, "Bad argument: values for a table name.");
            }
            return query;
        }
        return parser.Unexpected("only SELECT opens a recordset");
    }
    query.sqlText = true;
    parser.Next();
    for (const std::string_view word : kRefusedWords) {
        if (parser.IsWord(parser.Peek(), word)) {
            return parser.Unexpected("this is not supported");
        }
    }
    if (parser.AcceptWord("TOP")) {
        const Token& count = parser.Peek();
        if (count.kind != Tok::Number) {
            return parser.Unexpected("TOP needs a number");
        }
        parser.Next();
        int64_t top = 0;
        std::from_chars(count.text.data(), count.text.data() + count.text.size(), top);
        query.top = top;
    }
    // The column list names the table that follows FROM: find it first.
    size_t listStart = 0;
    {
        size_t ahead = 0;
        // Looks ahead without moving the cursor. For "a, b FROM T" it stops at 3 and reads the
        // table name at 4. End stops the search when there is no FROM.
        while (parser.Peek(ahead).kind != Tok::End && !parser.IsWord(parser.Peek(ahead), "FROM")) {
            ++ahead;
        }
        if (parser.Peek(ahead).kind == Tok::End) {
            return NotUnderstood(parser.Peek(ahead).offset, "end", "FROM is expected");
        }
        listStart = ahead;
        const Token& tableToken = parser.Peek(ahead + 1);
        if (tableToken.kind != Tok::Name) {
            return NotUnderstood(tableToken.offset, tableToken.text, "a table name is expected");
        }
        query.table = catalogue.Find(tableToken.text);
        if (query.table == nullptr) {
            return Fail(kErrNoTable, "No table '" + tableToken.text + "'.");
        }
        parser.SetTable(query.table);
    }
    (void)listStart;
    if (parser.AcceptSymbol("*")) {
        // The star becomes the full list of indexes in catalogue order, so later steps treat it
        // like a written-out list.
        for (size_t i = 0; i < query.table->fields.size(); ++i) {
            query.columns.push_back(i);
        }
    } else {
        do {
            auto column = parser.Column();
            if (!column.ok()) {
                return column.error();
            }
            query.columns.push_back(column.value());
        } while (parser.AcceptSymbol(","));
    }
    if (!parser.AcceptWord("FROM")) {
        return parser.Unexpected("FROM is expected");
    }
    // The table was already found by looking ahead; this call moves the cursor past its name.
    auto table = parser.Table(catalogue);
    if (!table.ok()) {
        return table.error();
    }
    if (parser.AcceptWord("WHERE")) {
        auto where = parser.Expr(query.where.binds);
        if (!where.ok()) {
            return where.error();
        }
        query.where.sql = where.value();
    }
    std::string order;
    bool keyInOrder = false;
    if (parser.AcceptWord("ORDER")) {
        if (!parser.AcceptWord("BY")) {
            return parser.Unexpected("BY is expected");
        }
        do {
            auto column = parser.Column();
            if (!column.ok()) {
                return column.error();
            }
            const std::string& name = query.table->fields[column.value()].name;
            keyInOrder = keyInOrder || SameName(name, query.table->key);
            order += (order.empty() ? "" : ", ") + Quote(name);
            if (parser.AcceptWord("DESC")) {
                order += " DESC";
            } else {
                parser.AcceptWord("ASC");
            }
        } while (parser.AcceptSymbol(","));
    }
    // Adding the key gives rows with equal sort values a settled order. With key Id, "ORDER BY
    // Name DESC" becomes "ORDER BY Name DESC, Id" before quoting; a query that already sorts by Id
    // is left as it is.
    if (!keyInOrder) {
        order += (order.empty() ? "" : ", ") + Quote(query.table->key);
    }
    query.orderBy = "ORDER BY " + order;
    auto finished = parser.Finish();
    if (!finished.ok()) {
        return finished.error();
    }
    return query;
}

// Parses a bare condition, without the word WHERE, against a table the caller has chosen. An empty
// text is an error, because a field name is expected first.
mor::Result<Condition> ParseCriteria(std::string_view text, const TableInfo& table, Params params) {
    auto tokens = Tokenize(text);
    if (!tokens.ok()) {
        return tokens.error();
    }
    Parser parser(std::move(tokens).value(), params);
    parser.SetTable(&table);
    Condition condition;
    auto expr = parser.Expr(condition.binds);
    if (!expr.ok()) {
        return expr.error();
    }
    condition.sql = expr.value();
    auto finished = parser.Finish();
    if (!finished.ok()) {
        return finished.error();
    }
    return condition;
}

// Takes DELETE and UPDATE only, and returns the parts of the statement instead of finished SQL: a
// kind, a table, assignments by column index and a condition.
mor::Result<ChangeStatement> ParseChange(std::string_view text, const Catalogue& catalogue,
                                         Params params) {
    auto tokens = Tokenize(text);
    if (!tokens.ok()) {
        return tokens.error();
    }
    Parser parser(std::move(tokens).value(), params);
    ChangeStatement change;
    if (parser.AcceptWord("DELETE")) {
        change.kind = StatementKind::Delete;
        if (!parser.AcceptWord("FROM")) {
            return parser.Unexpected("FROM is expected");
        }
        auto table = parser.Table(catalogue);
        if (!table.ok()) {
            return table.error();
        }
        change.table = table.value();
    } else if (parser.AcceptWord("UPDATE")) {
        change.kind = StatementKind::Update;
        auto table = parser.Table(catalogue);
        if (!table.ok()) {
            return table.error();
        }
        change.table = table.value();
        if (!parser.AcceptWord("SET")) {
            return parser.Unexpected("SET is expected");
        }
        do {
            auto column = parser.Column();
            if (!column.ok()) {
                return column.error();
            }
            if (!parser.AcceptSymbol("=")) {
                return parser.Unexpected("'=' is expected");
            }
            Value value;
            // NULL is handled here because Literal accepts only numbers and placeholders. In an
            // assignment it is a value to store, not a test.
            if (parser.AcceptWord("NULL")) {
                value = Value();
            } else {
                auto literal = parser.Literal();
                if (!literal.ok()) {
                    return literal.error();
                }
                value = std::move(literal).value();
            }
            change.assignments.emplace_back(column.value(), std::move(value));
        } while (parser.AcceptSymbol(","));
    } else {
        return parser.Unexpected("only DELETE and UPDATE are run");
    }
    if (parser.AcceptWord("WHERE")) {
        // The condition continues with the values that SET left. "UPDATE T SET A = ? WHERE B = ?"
        // with 7 and 3 assigns 7 to A and puts 3 in where.binds.
        auto where = parser.Expr(change.where.binds);
        if (!where.ok()) {
            return where.error();
        }
        change.where.sql = where.value();
    }
    auto finished = parser.Finish();
    if (!finished.ok()) {
        return finished.error();
    }
    return change;
}

} // namespace dao::detail
