// Reading of a request's head as the server does it: Boost.Beast's parser with the server's limits,
// and the plain record the handlers see. Kept apart from the socket code so that the same reading can be
// driven from bytes in memory (tests, fuzzing).
#pragma once

#include <boost/beast/http.hpp>

#include "server/http.h"

namespace tessaro::serveur {

// The parser of a request's head with the server's limits: LIMITE_ENTETES for the head, no limit on the
// announced body length (the route's own limit is applied once the route is known).
void configurerAnalyseurEntete(boost::beast::http::request_parser<boost::beast::http::empty_body>& analyseur);

// False when the head announces a body longer than the route's limit: the request is refused before a byte
// of its body is read or room is made for it.
bool longueurAdmise(const boost::beast::http::request_parser<boost::beast::http::empty_body>& analyseur,
                    std::size_t limite);

// The request record of a parsed head: method, percent-decoded path, raw query, headers; no body.
Requete requeteDepuis(const boost::beast::http::request_header<>& entete);

}  // namespace tessaro::serveur
