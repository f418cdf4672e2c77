/*
 * User-space ARP responder for the test LAN (scripts/testlan builds and starts it).
 *
 * Answers ARP requests for chosen addresses on one interface, each with its own MAC,
 * after a delay and optionally ignoring some requests (of every K+1, the first K). An address given more
 * than once is answered once per entry, each with its own MAC (two devices claiming one address). The
 * addresses have no IP stack behind them, so TCP to them is silently dropped. This stands in for slow, lossy
 * or silent hosts, which tc netem cannot simulate on these kernels.
 *
 * usage: testlan-arp-responder IFNAME IP,MAC,DELAY_MS,DROP [...]
 * Runs until SIGTERM/SIGINT.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/if_ether.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define MAX_HOSTS 256
#define MAX_PENDING 4096

struct host
{
    struct in_addr ip;
    unsigned char mac[6];
    int delay_ms;
    int drop;
    int seen;
};

struct pending
{
    long long due_ms;
    int host;
    unsigned char to_mac[6];
    unsigned char to_ip[4];
};

static volatile sig_atomic_t stop_requested;
static void on_signal(int sig)
{
    (void)sig;
    stop_requested = 1;
}

static long long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static int parse_host(const char *entry, struct host *h)
{
    char ip[64];
    unsigned m[6];
    if (sscanf(entry, "%63[^,],%x:%x:%x:%x:%x:%x,%d,%d", ip, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
               &h->delay_ms, &h->drop) != 9)
        return -1;
    if (inet_pton(AF_INET, ip, &h->ip) != 1)
        return -1;
    for (int i = 0; i < 6; ++i)
        h->mac[i] = (unsigned char)m[i];
    h->seen = 0;
    return 0;
}

int main(int argc, char **argv)
{
    static struct host hosts[MAX_HOSTS];
    static struct pending pending[MAX_PENDING];
    int nhosts = 0, npending = 0;

    if (argc < 3) {
        fprintf(stderr, "usage: %s IFNAME IP,MAC,DELAY_MS,DROP [...]\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc && nhosts < MAX_HOSTS; ++i) {
        if (parse_host(argv[i], &hosts[nhosts]) != 0) {
            fprintf(stderr, "testlan-arp-responder: bad host entry '%s'\n", argv[i]);
            return 2;
        }
        ++nhosts;
    }

    int ifindex = (int)if_nametoindex(argv[1]);
    if (ifindex == 0) {
        perror("testlan-arp-responder: if_nametoindex");
        return 1;
    }
    int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ARP));
    if (fd < 0) {
        perror("testlan-arp-responder: socket");
        return 1;
    }
    struct sockaddr_ll bind_addr;
    memset(&bind_addr, 0, sizeof bind_addr);
    bind_addr.sll_family = AF_PACKET;
    bind_addr.sll_protocol = htons(ETH_P_ARP);
    bind_addr.sll_ifindex = ifindex;
    if (bind(fd, (struct sockaddr *)&bind_addr, sizeof bind_addr) != 0) {
        perror("testlan-arp-responder: bind");
        return 1;
    }

    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    fprintf(stderr, "testlan-arp-responder: answering for %d address(es) on %s\n", nhosts, argv[1]);

    while (!stop_requested) {
        int timeout = -1;
        long long now = now_ms();
        for (int i = 0; i < npending; ++i) {
            long long left = pending[i].due_ms - now;
            if (left < 0)
                left = 0;
            if (timeout < 0 || left < timeout)
                timeout = (int)left;
        }
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, timeout);
        if (r < 0 && errno != EINTR) {
            perror("testlan-arp-responder: poll");
            return 1;
        }
        if (r > 0 && (p.revents & POLLIN)) {
            unsigned char frame[1600];
            ssize_t n = recv(fd, frame, sizeof frame, 0);
            if (n >= (ssize_t)(sizeof(struct ether_header) + sizeof(struct ether_arp))) {
                const struct ether_arp *arp = (const struct ether_arp *)(frame + sizeof(struct ether_header));
                if (ntohs(arp->ea_hdr.ar_op) == ARPOP_REQUEST) {
                    for (int h = 0; h < nhosts; ++h) {
                        if (memcmp(arp->arp_tpa, &hosts[h].ip, 4) != 0)
                            continue;
                        /* Lossy: of every DROP+1 requests only the last is answered. */
                        if (hosts[h].seen++ % (hosts[h].drop + 1) < hosts[h].drop || npending >= MAX_PENDING)
                            continue;
                        struct pending *q = &pending[npending++];
                        q->due_ms = now_ms() + hosts[h].delay_ms;
                        q->host = h;
                        memcpy(q->to_mac, arp->arp_sha, 6);
                        memcpy(q->to_ip, arp->arp_spa, 4);
                        /* An address given twice, with two MACs, is answered by both. */
                    }
                }
            }
        }
        now = now_ms();
        for (int i = 0; i < npending;) {
            if (pending[i].due_ms > now) {
                ++i;
                continue;
            }
            const struct host *h = &hosts[pending[i].host];
            unsigned char out[sizeof(struct ether_header) + sizeof(struct ether_arp)];
            struct ether_header *eth = (struct ether_header *)out;
            struct ether_arp *arp = (struct ether_arp *)(out + sizeof *eth);
            memcpy(eth->ether_dhost, pending[i].to_mac, 6);
            memcpy(eth->ether_shost, h->mac, 6);
            eth->ether_type = htons(ETH_P_ARP);
            arp->ea_hdr.ar_hrd = htons(ARPHRD_ETHER);
            arp->ea_hdr.ar_pro = htons(ETH_P_IP);
            arp->ea_hdr.ar_hln = 6;
            arp->ea_hdr.ar_pln = 4;
            arp->ea_hdr.ar_op = htons(ARPOP_REPLY);
            memcpy(arp->arp_sha, h->mac, 6);
            memcpy(arp->arp_spa, &h->ip, 4);
            memcpy(arp->arp_tha, pending[i].to_mac, 6);
            memcpy(arp->arp_tpa, pending[i].to_ip, 4);
            struct sockaddr_ll to;
            memset(&to, 0, sizeof to);
            to.sll_family = AF_PACKET;
            to.sll_ifindex = ifindex;
            to.sll_halen = 6;
            memcpy(to.sll_addr, pending[i].to_mac, 6);
            if (sendto(fd, out, sizeof out, 0, (struct sockaddr *)&to, sizeof to) < 0)
                perror("testlan-arp-responder: sendto");
            pending[i] = pending[--npending];
        }
    }
    close(fd);
    return 0;
}
