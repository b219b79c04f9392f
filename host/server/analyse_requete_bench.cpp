// Reading of a request's head as the server does it (parser with the server's limits, request record,
// guard), from bytes in memory: heads per second, without the socket.
#include <benchmark/benchmark.h>

#include <string>

#include "server/analyse_requete.h"
#include "server/garde.h"

namespace {

using namespace tessaro::serveur;
namespace http = boost::beast::http;

const std::string JETON = "0123456789abcdef0123456789abcdef";
const std::string ENTETE =
    "POST /api/set?k=pref.theme HTTP/1.1\r\nHost: 127.0.0.1:47831\r\nConnection: keep-alive\r\n"
    "Content-Length: 9\r\nX-Jeton: " + JETON + "\r\nContent-Type: application/json\r\n"
    "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36\r\n"
    "Accept: */*\r\nOrigin: http://127.0.0.1:47831\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\n"
    "Referer: http://127.0.0.1:47831/\r\nAccept-Encoding: gzip, deflate, br\r\nAccept-Language: fr-FR,fr;q=0.9\r\n\r\n";

void BM_LectureEnteteHTTP(benchmark::State& etat) {
    const ContexteGarde garde{47831, JETON};
    for (auto _ : etat) {
        http::request_parser<http::empty_body> analyseur;
        configurerAnalyseurEntete(analyseur);
        boost::beast::error_code ec;
        analyseur.put(boost::asio::buffer(ENTETE), ec);
        Requete requete = requeteDepuis(analyseur.get());
        Reponse reponse;
        benchmark::DoNotOptimize(passerGarde(requete, garde, reponse));
    }
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(BM_LectureEnteteHTTP);

}  // namespace
