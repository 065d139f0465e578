// Converters of part aspects that are not built yet. Each one notes in the report, once per part, that its
// aspect of the part was left as the generic mapping made it, so that no part is reported as converted in
// full when it was not. A converter that gets built replaces its entry here.
#include "driver/converprj.h"

void CConverPrj::ConverDiscRecord(NodeMap& /*nodes*/, int /*history*/) {
    NoteNotConverted("STR_9124");
}

int CConverPrj::ConverCmpFuncFunc(const MavoNodeMap& /*srcNodes*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9127");
    return 0;
}
