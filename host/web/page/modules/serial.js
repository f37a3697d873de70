// SPDX-License-Identifier: GPL-2.0-or-later
// The box on Web Serial, as the program's serial ports use it (host/web/web_serial_port.cpp):
// one slot a port number, holding the browser's port, its reader and the bytes that came
// and are not read. Failures are the program's error numbers. A port number means nothing
// in a browser: every COMn is the box chosen in the page, whatever Port= the settings
// file says (the program keeps one port open at a time).
import {
  kChannelNotOpen,
  kDeviceIoError,
  kDeviceTimeout,
  kDeviceUnavailable,
  kPageReadErrorBase,
  kPageReadTimedOut,
  kPathAccessError,
  kPermissionDenied,
} from "./program_constants.js";
import { After, Cancel } from "./wake_timer.js";

const kCtsPollMillis = 10;

const slots = new Map();
function Slot(n) {
  if (!slots.has(n)) {
    slots.set(n, { port: null, reader: null, open: false, gone: false, bytes: [], waiter: null, closing: null });
  }
  return slots.get(n);
}

function Wake(slot) {
  if (slot.waiter) slot.waiter();
}

function CloseSlot(slot) {
  if (!slot.open) return;
  slot.open = false;
  slot.bytes = [];
  const { port, reader } = slot;
  slot.reader = null;
  slot.closing = (async () => {
    await reader.cancel().catch(() => {});
    try {
      reader.releaseLock();
    } catch {
      // Released already.
    }
    await port.close().catch(() => {});
  })();
}

// The device went away (unplugged, a failed read or write): the port closes by itself,
// and the next send or read says so.
function Lose(slot) {
  if (!slot.open) return;
  CloseSlot(slot);
  slot.gone = true;
  Wake(slot);
}

async function ReadLoop(slot, reader) {
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      for (const b of value) slot.bytes.push(b);
      Wake(slot);
    }
  } catch {
    // The port failed or was closed; which one, Close has said already.
  }
  if (slot.reader === reader) Lose(slot);
}

// The error of a call on a closed port: the device's failure once, then "not open".
function TakeGone(slot) {
  if (slot.gone) {
    slot.gone = false;
    return kDeviceIoError;
  }
  return kChannelNotOpen;
}

// The box the teacher chose last: of the ports the page may use, the one chosen last.
const kChosenKey = "ondokei.port";
let chosenInfo = JSON.parse(localStorage.getItem(kChosenKey) || "null");
function ChosenPort(ports) {
  const same = (p) => chosenInfo && JSON.stringify(p.getInfo()) === JSON.stringify(chosenInfo);
  return ports.find(same) || ports[ports.length - 1];
}

// The browser's port chooser; the port chosen is the box from now on. Fails when the
// chooser is cancelled.
export async function RequestPort() {
  const port = await navigator.serial.requestPort();
  chosenInfo = port.getInfo();
  localStorage.setItem(kChosenKey, JSON.stringify(chosenInfo));
  return port;
}

function Sleep(millis) {
  return new Promise((resolve) => After(millis, resolve));
}

export const serial = {
  async open(n) {
    const slot = Slot(n);
    CloseSlot(slot);
    if (slot.closing) await slot.closing;
    slot.gone = false;
    if (!navigator.serial) return kDeviceUnavailable;
    let port;
    try {
      port = ChosenPort(await navigator.serial.getPorts());
    } catch {
      return kPathAccessError;
    }
    if (!port) return kDeviceUnavailable;
    try {
      await port.open({ baudRate: 9600, dataBits: 8, stopBits: 1, parity: "none", flowControl: "none" });
    } catch (error) {
      if (error.name === "InvalidStateError") return kPermissionDenied; // open elsewhere
      if (error.name === "NetworkError" || error.name === "NotFoundError") return kDeviceUnavailable;
      return kPathAccessError;
    }
    slot.port = port;
    slot.open = true;
    slot.bytes = [];
    slot.reader = port.readable.getReader();
    ReadLoop(slot, slot.reader);
    return 0;
  },

  close(n) {
    CloseSlot(Slot(n));
  },

  isOpen(n) {
    return Slot(n).open;
  },

  // Waits up to ctsWaitMs for clear-to-send, then writes the byte.
  async send(n, byte, ctsWaitMs) {
    const slot = Slot(n);
    if (!slot.open) return TakeGone(slot);
    const deadline = performance.now() + ctsWaitMs;
    for (;;) {
      let raised = true;
      try {
        raised = (await slot.port.getSignals()).clearToSend;
      } catch {
        // A port that cannot report its lines counts as raised.
      }
      if (!slot.open) return TakeGone(slot);
      if (raised) break;
      const left = deadline - performance.now();
      if (left <= 0) return kDeviceTimeout;
      await Sleep(Math.min(kCtsPollMillis, left));
    }
    const writer = slot.port.writable.getWriter();
    try {
      await writer.write(new Uint8Array([byte]));
    } catch {
      Lose(slot);
      return TakeGone(slot);
    } finally {
      writer.releaseLock();
    }
    return 0;
  },

  // A byte (0..255), kPageReadTimedOut, or kPageReadErrorBase - the error number.
  async read(n, timeoutMs) {
    const slot = Slot(n);
    if (slot.bytes.length) return slot.bytes.shift();
    if (!slot.open) return kPageReadErrorBase - TakeGone(slot);
    await new Promise((resolve) => {
      const timer = After(timeoutMs, done);
      function done() {
        Cancel(timer);
        slot.waiter = null;
        resolve();
      }
      slot.waiter = done;
    });
    if (slot.bytes.length) return slot.bytes.shift();
    if (!slot.open) return kPageReadErrorBase - TakeGone(slot);
    return kPageReadTimedOut;
  },

  drop(n) {
    const slot = Slot(n);
    const count = slot.bytes.length;
    slot.bytes = [];
    return count;
  },
};
