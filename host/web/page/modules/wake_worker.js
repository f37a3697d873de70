// SPDX-License-Identifier: GPL-2.0-or-later
// The timers of a hidden page (wake_timer.js): a dedicated worker's timers keep their time
// where the browser runs a hidden tab's own timers once a second or once a minute. Each
// message {id, millis} is answered with the id once the time is up.
self.onmessage = ({ data }) => setTimeout(() => postMessage(data.id), data.millis);
