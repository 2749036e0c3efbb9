// The game's texts in other forms: English for subtitles, the key to the screen and an English
// voice, or any other form a catalogue gives (a reading in kana for a Japanese voice).
//
// The screen, the stream and the files stay the PC's own; a form is only ever shown or spoken
// beside them. Forms come from gettext catalogues, so that adding one is a file and not code:
//
//   po/q7.pot    the template: every text the game writes, as it is shown and heard (escape
//                sequences dropped, blanks folded), its numbers and names as printf
//                directives (%d, %.0f, %s). scripts/make_pot.py makes it from the game's
//                "..."_sj literals; a test fails when it is not current.
//   po/NAME.po   one form: a msgstr for each msgid. The build compiles every po/*.po with
//                `msgfmt --check` (which holds each msgstr to its msgid's directives; %2$d
//                reorders) and turns the result into a table in the programs, native and web
//                alike (scripts/make_catalogue_table.py). The form's name is NAME.
//
// A new form is a new po/NAME.po (msginit or a copy of the template) and a rebuild; a host
// asks for it by name (`find_text_form("NAME")`, q7 --lang NAME). An entry left untranslated
// keeps its Japanese.
//
// Texts are mapped as the stream hands them over. One utterance is often several of the
// game's texts (a reading, then a prompt), so an utterance is read as a row of catalogue
// texts, each allowed a blank before it, the fewest texts that cover it all; each directive
// takes a number (ASCII digits) or, for %s, any text (a name, a number in full-width digits).
// The form is each text's msgstr with what its directives took (a number in full-width digits
// written in ASCII ones, thousands marked for %'.0f), the texts joined by blanks. A name with a
// blank in it costs more than a text, so a name never swallows the reading before it. The
// players' default and random names are entries of their own, kept or glossed. An utterance
// that is all one number (the ball's cells, an echoed stake) or one character (a key echoed as
// it is typed), and a word of one character among texts, is its own form in every language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextForm;

// The form named `name`, or nullptr when the build carries no catalogue of that name.
const TextForm* find_text_form(std::string_view name);
// Every form the build carries, by name.
std::vector<std::string> text_form_names();

struct FormedText {
    std::string text; // the form; what the catalogue lacked stays as the game wrote it
    bool complete;    // whether the catalogue had every part
};

// The form of a text as the stream heard it (an utterance, in UTF-8) or as a stretch of the
// screen reads.
FormedText form_of_text(const TextForm& form, std::string_view utf8);

// The form a language option names (q7 --lang, Q7_LANG, q7-sim --lang): nullptr for "ja", the
// game's own texts, alone; false, and why for a person, when the build has no such catalogue.
bool text_form_for_language(std::string_view name, const TextForm*& form, std::string& why);
