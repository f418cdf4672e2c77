// HTTP upload sink of the test LAN: the server-side truth for upload benchmarks. It reads every
// request body in full (nginx's early "return 200" discards it), answers 200 once the body is
// complete, and records what arrived and when:
//   TIMELINE  one line every 10 ms: "EPOCH_SECONDS TOTAL_BODY_BYTES" (all connections together)
//   REQUESTS  one line per request: "METHOD URI BODY_BYTES START_EPOCH END_EPOCH"
// A GET is answered with a 1 GiB body of zeros. While the file RESET_AFTER exists, each connection
// accepted is reset (RST) that many seconds (its content, e.g. "6" or "1.5") after it was accepted.
// usage: testlan-http-sink ADDRESS PORT TIMELINE REQUESTS [RESET_AFTER]     (runs until killed)
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static atomic_llong total;
static FILE *requests;
static const char *resetAfterFile;
static const long long downloadBytes = 1LL << 30;
static pthread_mutex_t requestsMutex = PTHREAD_MUTEX_INITIALIZER;

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Seconds after which new connections are reset, or 0 while RESET_AFTER does not exist.
static double resetAfter(void)
{
    double seconds = 0;
    FILE *f = resetAfterFile ? fopen(resetAfterFile, "r") : NULL;
    if (f) {
        if (fscanf(f, "%lf", &seconds) != 1 || seconds < 0)
            seconds = 0;
        fclose(f);
    }
    return seconds;
}

// Waits until the socket is ready for `events` or the deadline (0: none) has passed; 0 once it has.
static int ready(int fd, short events, double deadline)
{
    for (;;) {
        const double left = deadline > 0 ? deadline - now() : 1.0;
        if (left <= 0)
            return 0;
        struct pollfd p = {fd, events, 0};
        const int r = poll(&p, 1, (int)(left * 1000) + 1);
        if (r > 0)
            return 1;
        if (r < 0)
            return -1;
    }
}

// Sends the download's head and body until it is all sent, the client goes, or the deadline.
static long long sendDownload(int fd, char *buffer, size_t size, double deadline)
{
    char head[128];
    const int headLength =
        snprintf(head, sizeof head, "HTTP/1.1 200 OK\r\nContent-Length: %lld\r\n\r\n", downloadBytes);
    if (send(fd, head, (size_t)headLength, MSG_NOSIGNAL) != headLength)
        return 0;
    memset(buffer, 0, size);
    long long sent = 0;
    while (sent < downloadBytes && ready(fd, POLLOUT, deadline) > 0) {
        const long long want =
            downloadBytes - sent < (long long)size ? downloadBytes - sent : (long long)size;
        const ssize_t n = send(fd, buffer, (size_t)want, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN)
            break;
        if (n > 0)
            sent += n;
    }
    return sent;
}

static void *serve(void *argument)
{
    int fd = (int)(long)argument;
    static __thread char buffer[262144];
    char head[8192];
    size_t headLength = 0;
    const double start = now();
    const double reset = resetAfter();
    const double deadline = reset > 0 ? start + reset : 0;
    long long body = 0, expected = -1;
    char method[16] = "-", uri[256] = "-";
    for (;;) {
        if (ready(fd, POLLIN, deadline) <= 0)
            break;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (expected < 0) {
            size_t take = (size_t)n < sizeof head - 1 - headLength ? (size_t)n : sizeof head - 1 - headLength;
            memcpy(head + headLength, buffer, take);
            headLength += take;
            head[headLength] = 0;
            char *end = strstr(head, "\r\n\r\n");
            if (!end) {
                if (headLength >= sizeof head - 1)
                    break;
                continue;
            }
            sscanf(head, "%15s %255s", method, uri);
            if (strcmp(method, "GET") == 0) {
                body = sendDownload(fd, buffer, sizeof buffer, deadline);
                break;
            }
            const char *length = strcasestr(head, "\r\nContent-Length:");
            expected = length ? atoll(length + 17) : 0;
            const size_t headBytes = (size_t)(end + 4 - head);
            // What came with the head beyond it is body already.
            n = (ssize_t)(headLength - headBytes) + (n - (ssize_t)take);
        }
        body += n;
        atomic_fetch_add(&total, n);
        if (expected >= 0 && body >= expected) {
            static const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
            break;
        }
    }
    pthread_mutex_lock(&requestsMutex);
    fprintf(requests, "%s %s %lld %.3f %.3f\n", method, uri, body, start, now());
    fflush(requests);
    pthread_mutex_unlock(&requestsMutex);
    if (deadline > 0 && now() >= deadline) {
        // Closed with nothing lingering: the client sees a reset.
        const struct linger abort = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(fd);
    return NULL;
}

static void *sample(void *argument)
{
    FILE *timeline = argument;
    for (;;) {
        fprintf(timeline, "%.3f %lld\n", now(), (long long)atomic_load(&total));
        fflush(timeline);
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, NULL);
    }
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: testlan-http-sink ADDRESS PORT TIMELINE REQUESTS [RESET_AFTER]\n");
        return 2;
    }
    resetAfterFile = argc == 6 ? argv[5] : NULL;
    FILE *timeline = fopen(argv[3], "w");
    requests = fopen(argv[4], "w");
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in local = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[2]))};
    if (!timeline || !requests || inet_pton(AF_INET, argv[1], &local.sin_addr) != 1 ||
        bind(s, (struct sockaddr *)&local, sizeof local) != 0 || listen(s, 128) != 0) {
        perror("testlan-http-sink");
        return 1;
    }
    pthread_t sampler;
    pthread_create(&sampler, NULL, sample, timeline);
    fprintf(stderr, "listening\n");
    for (;;) {
        const int fd = accept4(s, NULL, NULL, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        pthread_t t;
        if (pthread_create(&t, NULL, serve, (void *)(long)fd) == 0)
            pthread_detach(t);
        else
            close(fd);
    }
}
