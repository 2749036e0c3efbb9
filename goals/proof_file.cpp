// The game writes its proof files the careful way: a proof file half overwritten is worse than
// none, and the congratulation must not claim a file that is not there.
#include "goals/proof_file.h"

#include "goals/proof_format.h"
#include "platform/disk.h"

bool write_proof_file(const char* name, std::string_view text) {
    return write_file_whole(name, to_text_mode(text));
}
