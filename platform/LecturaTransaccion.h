#pragma once
// A read in a transaction another part of the program may have started: it
// is started here when it is not active and committed when the scope ends
// (only when it was started here).
#include "platform/Firebird.h"

namespace fb {

class LecturaEnTransaccion {
public:
    explicit LecturaEnTransaccion(Transaction& tr) : tr_(tr), iniciada_(!tr.InTransaction()) {
        if (iniciada_)
            tr_.StartTransaction();
    }
    ~LecturaEnTransaccion() {
        if (iniciada_ && tr_.InTransaction())
            tr_.Commit();
    }
    LecturaEnTransaccion(const LecturaEnTransaccion&) = delete;
    LecturaEnTransaccion& operator=(const LecturaEnTransaccion&) = delete;

private:
    Transaction& tr_;
    bool iniciada_;
};

}  // namespace fb
