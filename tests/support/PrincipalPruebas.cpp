// The test programs' main. A folder's tests are one program
// (tests/CMakeLists.txt) that CTest runs as one test per source list:
// QUORVI_TEST_FUENTES names the sources ("tests/a/ATest.cpp,tests/a/BTest.cpp")
// and only their tests run, further narrowed by --gtest_filter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Empty pieces are dropped: "a,,b," gives a and b, and an empty text gives no pieces, which
// LimitarAFuentes relies on to notice a filter without positive patterns.
std::vector<std::string> Partes(std::string_view texto, char separador) {
    std::vector<std::string> partes;
    while (!texto.empty()) {
        const size_t fin = texto.find(separador);
        const std::string_view parte = texto.substr(0, fin);
        if (!parte.empty())
            partes.emplace_back(parte);
        if (fin == std::string_view::npos)
            break;
        texto.remove_prefix(fin + 1);
    }
    return partes;
}

// GoogleTest's patterns: '*' any text, '?' one character.
bool Coincide(const char* patron, const char* nombre) {
    for (;; ++patron, ++nombre) {
        if (*patron == '*') {
            // The star is tried against every remaining suffix, the empty one included. For "A*.X"
            // and "AB.X", the rest ".X" fails on "B.X" and then matches ".X".
            for (const char* resto = nombre;; ++resto) {
                if (Coincide(patron + 1, resto))
                    return true;
                if (!*resto)
                    return false;
            }
        }
        // The whole name has to match: a pattern that ends early is no match.
        if (!*patron)
            return !*nombre;
        if (!*nombre || (*patron != '?' && *patron != *nombre))
            return false;
    }
}

bool CoincideAlguno(const std::vector<std::string>& patrones, const std::string& nombre) {
    for (const auto& p : patrones)
        if (Coincide(p.c_str(), nombre.c_str()))
            return true;
    return false;
}

bool DeFuente(const char* archivo, const std::vector<std::string>& fuentes) {
    const std::string_view a(archivo);
    // The compiler may record a longer path than the list gives. "/src/tests/a/ATest.cpp" matches
    // "tests/a/ATest.cpp", but "/src/mytests/a/ATest.cpp" does not, as the character before the
    // suffix must be a slash.
    for (const auto& f : fuentes)
        if (a == f || (a.size() > f.size() && a.ends_with(f) && a[a.size() - f.size() - 1] == '/'))
            return true;
    return false;
}

// The filter that names, one by one, the tests of the sources that the
// given filter lets through ("-*" when none is).
void LimitarAFuentes(const char* lista) {
    const auto fuentes = Partes(lista, ',');
    const std::string filtro = GTEST_FLAG_GET(filter);
    // Patterns before the first '-' select and those after it exclude: "A.*:B.*-A.Lenta" gives two
    // positive and one negative. Without a '-', menos is npos and substr takes the whole filter as
    // positive.
    const size_t menos = filtro.find('-');
    auto positivos = Partes(std::string_view(filtro).substr(0, menos), ':');
    // A filter such as "-A.Lenta" only excludes, so everything else is meant to be selected.
    if (positivos.empty())
        positivos.push_back("*");
    const auto negativos = menos == std::string::npos ? std::vector<std::string>()
                                                      : Partes(std::string_view(filtro).substr(menos + 1), ':');
    std::string elegidas;
    auto* pruebas = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < pruebas->total_test_suite_count(); ++i) {
        const auto* grupo = pruebas->GetTestSuite(i);
        for (int j = 0; j < grupo->total_test_count(); ++j) {
            const auto* info = grupo->GetTestInfo(j);
            const std::string nombre = std::string(info->test_suite_name()) + '.' + info->name();
            if (DeFuente(info->file(), fuentes) && CoincideAlguno(positivos, nombre) &&
                !CoincideAlguno(negativos, nombre))
                elegidas += (elegidas.empty() ? "" : ":") + nombre;
        }
    }
    GTEST_FLAG_SET(filter, elegidas.empty() ? std::string("-*") : elegidas);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Goes after InitGoogleTest, which puts --gtest_filter into the flag that LimitarAFuentes
    // reads and replaces, and before RUN_ALL_TESTS, which obeys it. Unset or empty, the variable
    // leaves the filter as given.
    if (const char* fuentes = std::getenv("QUORVI_TEST_FUENTES"); fuentes && *fuentes)
        LimitarAFuentes(fuentes);
    return RUN_ALL_TESTS();
}
