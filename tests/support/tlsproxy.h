/*
 * TLS front for a plain-HTTP server. The constructor makes a self-signed P-256 certificate, writes
 * it as PEM and builds the SSL_CTX. It then listens on a loopback port the system picks and starts
 * an accept thread. Each accepted client gets a relay thread that does the handshake, connects to
 * the port given by forwardTo and copies bytes both ways. All threads watch m_stop. The destructor
 * sets it, joins the acceptor first, then each relay.
 */
#pragma once
// An https front for one of our plain-HTTP servers, as operators put one before the gateway: it
// listens on a free 127.0.0.1 port with a certificate for 127.0.0.1 made on the spot, ends TLS
// and relays the bytes to the server behind it. Header-only, for the network and end-to-end
// tests; the test trusts the certificate file it writes, nothing else does.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TlsProxy {
public:
    // Writes the certificate to `certificateFile` and starts listening; the server behind is
    // named later (forwardTo), so that it can be told the proxy's address first.
    explicit TlsProxy(std::string certificateFile)
        : m_certificateFile(std::move(certificateFile))
    {
        // Without a context nothing listens, m_port stays 0 and started() reports false.
        if (!makeContext())
            return;
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // size carries the address length into bind and receives it back from getsockname. Port 0
        // lets the system choose, and getsockname reads the chosen port back.
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The thread starts only after m_listener and m_port are set.
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~TlsProxy()
    {
        // The acceptor checks m_stop every 100 ms, so its join ends soon after. Once it is joined,
        // no new relay can be added while m_relays is joined under the lock.
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (auto &t : m_relays)
            t.join();
        if (m_listener >= 0)
            ::close(m_listener);
        // SSL_CTX_free ignores null, which covers a failed makeContext.
        SSL_CTX_free(m_context);
    }
    TlsProxy(const TlsProxy &) = delete;
    TlsProxy &operator=(const TlsProxy &) = delete;

    bool started() const { return m_port > 0; }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    const std::string &certificateFile() const { return m_certificateFile; }
    // The value is atomic because relay threads read it. Each relay reads it only after its
    // handshake, so it must be set before clients connect.
    void forwardTo(int backendPort) { m_backendPort = backendPort; }

private:
    static constexpr int kSliceMs = 100;
    static constexpr int kIdleSlices = 150; // a connection quiet for 15 s is closed

    bool makeContext()
    {
        // The unique_ptr owners free the key and certificate on every early return.
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert)
            return false;
        // Version value 2 means X.509 v3, which the extensions added below require.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // The certificate is valid from one hour back to 24 hours ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME *name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, so the certificate is self-signed. CA:TRUE lets the written file
        // serve as the test's trust anchor.
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert.get(), cert.get(), nullptr, nullptr, 0);
        // The IP subject alternative name is what a client matches when the URL names 127.0.0.1.
        for (const auto &[nid, value] :
            {std::pair {NID_subject_alt_name, "IP:127.0.0.1"}, std::pair {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            if (!ext)
                return false;
            // X509_add_ext stores its own copy, so the extension is freed here.
            X509_add_ext(cert.get(), ext, -1);
            X509_EXTENSION_free(ext);
        }
        if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
            return false;
        FILE *out = std::fopen(m_certificateFile.c_str(), "w");
        if (!out)
            return false;
        // The file is closed whether or not the write worked.
        const bool written = PEM_write_X509(out, cert.get()) == 1;
        std::fclose(out);
        // The context takes its own references to the certificate and key, so the unique_ptrs may
        // free theirs afterwards.
        m_context = SSL_CTX_new(TLS_server_method());
        return written && m_context && SSL_CTX_use_certificate(m_context, cert.get()) == 1
            && SSL_CTX_use_PrivateKey(m_context, key.get()) == 1;
    }

    void acceptLoop()
    {
        pollfd fd {m_listener, POLLIN, 0};
        while (!m_stop) {
            if (::poll(&fd, 1, kSliceMs) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // Taking the lock keeps vector growth from racing the destructor, which joins m_relays
            // under the same mutex.
            std::lock_guard lock(m_mutex);
            m_relays.emplace_back([this, client] { relay(client); });
        }
    }

    // Returns a connected socket to the loopback port, or -1 after closing the socket on failure.
    static int connectTo(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // One connection: the handshake (bounded by the socket's timeouts), then bytes both ways
    // until either side closes, the connection idles or the proxy stops.
    void relay(int client)
    {
        // The 10 s socket timeouts bound SSL_accept and every blocking read and write after it.
        timeval limit {10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        SSL *ssl = SSL_new(m_context);
        SSL_set_fd(ssl, client);
        // A failed handshake or a refused backend gives -1, which skips the loop and goes straight
        // to cleanup.
        const int backend = SSL_accept(ssl) == 1 ? connectTo(m_backendPort) : -1;
        char buffer[16384];
        int idle = 0;
        while (backend >= 0 && !m_stop && idle < kIdleSlices) {
            pollfd fds[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
            // SSL_pending counts bytes OpenSSL has already decrypted, which poll cannot see on the
            // socket. When there are any, poll is skipped so they are relayed without waiting.
            if (SSL_pending(ssl) == 0 && ::poll(fds, 2, kSliceMs) <= 0) {
                // Each quiet slice counts toward kIdleSlices, and any activity resets the count.
                ++idle;
                continue;
            }
            idle = 0;
            if (SSL_pending(ssl) > 0 || fds[0].revents) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                // SSL_read returning 0 or less means the client closed or failed. A short send to
                // the backend also ends the relay.
                if (n <= 0 || ::send(backend, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    break;
            }
            if (fds[1].revents) {
                // recv returning 0 means the backend closed, which ends the relay.
                const ssize_t n = ::recv(backend, buffer, sizeof buffer, 0);
                if (n <= 0 || SSL_write(ssl, buffer, static_cast<int>(n)) != n)
                    break;
            }
        }
        if (backend >= 0)
            ::close(backend);
        // SSL_shutdown sends the TLS close notice before the SSL object is freed and the socket
        // closed.
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(client);
    }

    std::string m_certificateFile;
    SSL_CTX *m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_backendPort {0};
    std::atomic<bool> m_stop {false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    // Relay threads are only added, under m_mutex, and are joined in the destructor.
    std::vector<std::thread> m_relays;
};
