#include "hosts/catalogue/catalogue.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>

#include "hosts/catalogue/catalogue_table.h"
#include "platform/printable.h"

namespace {

enum class Part { literal, blank, number, text, argument };

struct Token {
    Part part;
    std::string literal;  // Part::literal
    int arg = 0;          // the directive's argument, from 0
    bool grouped = false; // Part::argument: thousands marked (the ' flag)
};

Token token_of(Part part, int arg = 0, bool grouped = false) {
    return Token{part, "", arg, grouped};
}

struct Pattern {
    std::vector<Token> heard; // the msgid, to match
    std::vector<Token> said;  // the msgstr, to write
    int args = 0;
};

struct Directive {
    char conversion = 0; // 0: not a directive; '%' for a percent sign
    int position = -1;   // from n$, from 0
    bool grouped = false;
    std::size_t end = 0;
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The printf directive at text[at] (a '%').
Directive read_directive(std::string_view text, std::size_t at) {
    Directive d;
    std::size_t i = at + 1;
    std::size_t digits = i;
    while (digits < text.size() && is_digit(text[digits])) ++digits;
    if (digits > i && digits < text.size() && text[digits] == '$') {
        d.position = std::stoi(std::string(text.substr(i, digits - i))) - 1;
        i = digits + 1;
    }
    while (i < text.size() && std::string_view("-+ #0'").find(text[i]) != std::string_view::npos)
        d.grouped |= text[i++] == '\'';
    while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
    while (i < text.size() && std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos)
        ++i;
    if (i >= text.size()) return d;
    d.conversion = text[i];
    d.end = i + 1;
    return d;
}

void add_literal(std::vector<Token>& tokens, char c) {
    if (tokens.empty() || tokens.back().part != Part::literal)
        tokens.push_back(token_of(Part::literal));
    tokens.back().literal += c;
}

// A msgid as tokens to match: its blanks apart, as each may be folded away.
std::vector<Token> heard_tokens(std::string_view msgid, int& args) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < msgid.size();) {
        if (msgid[i] == ' ') {
            if (tokens.empty() || tokens.back().part != Part::blank)
                tokens.push_back(token_of(Part::blank));
            ++i;
            continue;
        }
        if (msgid[i] == '%') {
            Directive d = read_directive(msgid, i);
            if (d.conversion == '%') {
                add_literal(tokens, '%');
                i = d.end;
                continue;
            }
            if (d.conversion != 0) {
                const int arg = d.position >= 0 ? d.position : args;
                args = std::max(args, arg + 1);
                tokens.push_back(token_of(d.conversion == 's' ? Part::text : Part::number, arg));
                i = d.end;
                continue;
            }
        }
        add_literal(tokens, msgid[i++]);
    }
    return tokens;
}

std::vector<Token> said_tokens(std::string_view msgstr) {
    std::vector<Token> tokens;
    int next = 0;
    for (std::size_t i = 0; i < msgstr.size();) {
        if (msgstr[i] == '%') {
            Directive d = read_directive(msgstr, i);
            if (d.conversion == '%') {
                add_literal(tokens, '%');
                i = d.end;
                continue;
            }
            if (d.conversion != 0) {
                tokens.push_back(
                    token_of(Part::argument, d.position >= 0 ? d.position : next++, d.grouped));
                i = d.end;
                continue;
            }
        }
        add_literal(tokens, msgstr[i++]);
    }
    return tokens;
}

std::size_t utf8_length(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

using Captures = std::vector<std::string>;
using Ending = std::function<void(std::size_t end, const Captures&)>;

// Calls `ending` for every end at which the tokens from `k` on match text from `at`.
void match_from(const std::vector<Token>& tokens, std::size_t k, std::string_view text,
                std::size_t at, Captures& captures, const Ending& ending) {
    if (k == tokens.size()) {
        ending(at, captures);
        return;
    }
    const Token& token = tokens[k];
    switch (token.part) {
    case Part::literal:
        if (text.substr(at, token.literal.size()) == token.literal)
            match_from(tokens, k + 1, text, at + token.literal.size(), captures, ending);
        return;
    case Part::blank:
        if (at < text.size() && text[at] == ' ')
            match_from(tokens, k + 1, text, at + 1, captures, ending);
        match_from(tokens, k + 1, text, at, captures, ending);
        return;
    case Part::number: {
        std::size_t end = at;
        if (end < text.size() && text[end] == '-') ++end;
        const std::size_t digits = end;
        while (end < text.size() && is_digit(text[end])) ++end;
        if (end == digits) return;
        captures[token.arg] = std::string(text.substr(at, end - at));
        match_from(tokens, k + 1, text, end, captures, ending);
        return;
    }
    case Part::text: {
        if (at >= text.size()) return;
        // Followed by a literal, the text can end only where that literal stands: those ends
        // alone are tried, not every character's (the money list of eight names is long).
        const std::string* next = k + 1 < tokens.size() && tokens[k + 1].part == Part::literal
                                      ? &tokens[k + 1].literal
                                      : nullptr;
        const std::size_t first = at + utf8_length(static_cast<unsigned char>(text[at]));
        for (std::size_t end = first; end <= text.size();) {
            if (next) {
                end = text.find(*next, end);
                if (end == std::string_view::npos) break;
            }
            captures[token.arg] = std::string(text.substr(at, end - at));
            match_from(tokens, k + 1, text, end, captures, ending);
            if (end == text.size()) break;
            end += utf8_length(static_cast<unsigned char>(text[end]));
        }
        return;
    }
    case Part::argument: return;
    }
}

// A name or a number taken by %s: a number in full-width digits is written in ASCII ones.
std::string plain_digits(const std::string& taken) {
    std::string out;
    for (std::size_t i = 0; i < taken.size(); i += 3) {
        // U+FF10..U+FF19: EF BC 90..99
        if (taken.compare(i, 2, "\xEF\xBC") != 0 || i + 2 >= taken.size()) return taken;
        const auto last = static_cast<unsigned char>(taken[i + 2]);
        if (last < 0x90 || last > 0x99) return taken;
        out += static_cast<char>('0' + (last - 0x90));
    }
    return out;
}

std::string grouped_number(const std::string& number) {
    std::size_t first = number[0] == '-' ? 1 : 0;
    std::string out = number.substr(0, first);
    for (std::size_t i = first; i < number.size(); ++i) {
        if (i > first && (number.size() - i) % 3 == 0) out += ',';
        out += number[i];
    }
    return out;
}

// What a directive took, in the form: the texts of the form in it (a name of the pool in
// "%sさん", or the several texts a long take runs over) are read as the form reads them; the
// rest (a name the player typed, a number) stays as it came.
std::string taken_in_form(const TextForm& form, const std::string& taken, std::size_t whole) {
    return taken.size() < whole ? form_of_text(form, taken).text : taken;
}

std::string say(const TextForm& form, const Pattern& pattern, const Captures& captures,
                std::size_t whole) {
    std::string out;
    for (const Token& token : pattern.said) {
        if (token.part == Part::literal) {
            out += token.literal;
        } else if (token.arg >= 0 && token.arg < pattern.args) {
            const std::string& taken =
                plain_digits(taken_in_form(form, captures[token.arg], whole));
            out += token.grouped ? grouped_number(taken) : taken;
        }
    }
    return out;
}

bool all_one_number(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i])) return false;
    return true;
}

} // namespace

struct TextForm {
    std::string name;
    std::vector<Pattern> patterns;
};

namespace {

const std::vector<TextForm>& all_forms() {
    static const std::vector<TextForm> forms = [] {
        std::vector<TextForm> made;
        for (const CatalogueTable* table = CATALOGUE_TABLES; table->name; ++table) {
            TextForm form{table->name, {}};
            for (const CatalogueEntry* e = table->entries; e->msgid; ++e) {
                Pattern pattern;
                pattern.heard = heard_tokens(e->msgid, pattern.args);
                pattern.said = said_tokens(e->msgstr);
                if (!pattern.heard.empty()) form.patterns.push_back(std::move(pattern));
            }
            made.push_back(std::move(form));
        }
        return made;
    }();
    return forms;
}

// The cost of a reading: one for each text, more for a name with blanks in it (otherwise "%sさん"
// would take a reading before the name for part of it), and most for a word the catalogue
// lacks, so that any reading with fewer unknown words wins.
constexpr int TEXT_COST = 1;
constexpr int BLANK_IN_NAME_COST = 10;
constexpr int UNKNOWN_COST = 1000;
// A word of one character is a key echoed among other texts (a half character cut at a name
// prompt, then the name): its own form, as a key echoed alone is.
constexpr int ECHO_COST = 50;

int cost_of(const Pattern& pattern, const Captures& captures) {
    int cost = TEXT_COST;
    for (const Token& token : pattern.heard)
        if (token.part == Part::text)
            cost +=
                BLANK_IN_NAME_COST * static_cast<int>(std::count(captures[token.arg].begin(),
                                                                 captures[token.arg].end(), ' '));
    return cost;
}

// How a stretch of the text was read.
enum class Reading { blank, text, echo, unknown };

struct Step {
    int cost = std::numeric_limits<int>::max();
    std::size_t from = 0;
    Reading reading = Reading::blank;
    const Pattern* pattern = nullptr; // Reading::text
    Captures captures;
};

} // namespace

const TextForm* find_text_form(std::string_view name) {
    for (const TextForm& form : all_forms())
        if (form.name == name) return &form;
    return nullptr;
}

std::vector<std::string> text_form_names() {
    std::vector<std::string> names;
    for (const TextForm& form : all_forms()) names.push_back(form.name);
    return names;
}

FormedText form_of_text(const TextForm& form, std::string_view text) {
    if (text.empty() || all_one_number(text) ||
        utf8_length(static_cast<unsigned char>(text[0])) == text.size())
        return {std::string(text), true};

    // steps[i]: the cheapest reading of text[0, i).
    std::vector<Step> steps(text.size() + 1);
    steps[0].cost = 0;
    auto offer = [&steps](std::size_t end, Step step) {
        if (step.cost < steps[end].cost) steps[end] = std::move(step);
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const int cost = steps[at].cost;
        if (cost == std::numeric_limits<int>::max()) continue;
        if (text[at] == ' ') {
            offer(at + 1, {cost, at, Reading::blank, nullptr, {}});
            continue;
        }
        for (const Pattern& pattern : form.patterns) {
            const Token& first = pattern.heard.front();
            if (first.part == Part::literal &&
                text.substr(at, first.literal.size()) != first.literal)
                continue;
            Captures captures(static_cast<std::size_t>(pattern.args));
            match_from(
                pattern.heard, 0, text, at, captures, [&](std::size_t end, const Captures& taken) {
                    if (end > at)
                        offer(end,
                              {cost + cost_of(pattern, taken), at, Reading::text, &pattern, taken});
                });
        }
        std::size_t word_end = text.find(' ', at);
        if (word_end == std::string_view::npos) word_end = text.size();
        const bool one_character =
            utf8_length(static_cast<unsigned char>(text[at])) == word_end - at;
        offer(word_end, {cost + (one_character ? ECHO_COST : UNKNOWN_COST),
                         at,
                         one_character ? Reading::echo : Reading::unknown,
                         nullptr,
                         {}});
    }

    std::vector<std::string> pieces;
    bool complete = true;
    for (std::size_t at = text.size(); at > 0;) {
        const Step& step = steps[at];
        if (step.reading == Reading::text) {
            pieces.push_back(say(form, *step.pattern, step.captures, text.size()));
        } else if (step.reading != Reading::blank) {
            pieces.emplace_back(text.substr(step.from, at - step.from));
            complete &= step.reading != Reading::unknown;
        }
        at = step.from;
    }
    FormedText formed{"", complete};
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece->empty()) continue;
        if (!formed.text.empty()) formed.text += ' ';
        formed.text += *piece;
    }
    return formed;
}

bool text_form_for_language(std::string_view name, const TextForm*& form, std::string& why) {
    form = nullptr;
    if (name == "ja") return true;
    form = find_text_form(name);
    if (form) return true;
    why = "no catalogue for the language '" + printable(std::string(name)) + "'; there are: ja";
    for (const std::string& known : text_form_names()) why += ", " + known;
    return false;
}
